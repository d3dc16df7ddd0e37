// mkref: writes the sample reference machine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "refgen.hpp"

namespace {

void Usage() {
  std::fputs(
      "usage: mkref -out DIR [-size demo|small|tiny] [-edge-cases] [-seed N]\n"
      "  writes the FM1, FM2 and BM host folders of a sample machine below DIR\n"
      "  -size        tiny 96x72, small 512x384, demo 2048x1536 (default demo)\n"
      "  -edge-cases  also write the awkward models the tests need\n"
      "  -seed        seed of the boards (default 1)\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  quev::mkref::Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    if (arg.starts_with("--")) arg.erase(0, 1);
    if (auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    auto next = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "-help") {
      Usage();
      return 0;
    } else if (arg == "-out" && next()) {
      opt.Out = value;
    } else if (arg == "-size" && next()) {
      if (value == "demo") opt.size = quev::mkref::Size::Demo;
      else if (value == "small") opt.size = quev::mkref::Size::Small;
      else if (value == "tiny") opt.size = quev::mkref::Size::Tiny;
      else {
        std::fprintf(stderr, "mkref: unknown size \"%s\"\n", value.c_str());
        Usage();
        return 2;
      }
    } else if (arg == "-edge-cases" && !has_value) {
      opt.EdgeCases = true;
    } else if (arg == "-seed" && next()) {
      char* end = nullptr;
      unsigned long v = std::strtoul(value.c_str(), &end, 0);
      if (value.empty() || *end != '\0' || v > 0xffffffffUL || value[0] == '-') {
        std::fprintf(stderr, "mkref: bad seed \"%s\"\n", value.c_str());
        return 2;
      }
      opt.Seed = static_cast<uint32_t>(v);
    } else {
      std::fprintf(stderr, "mkref: bad argument \"%s\"\n", argv[i]);
      Usage();
      return 2;
    }
  }
  if (opt.Out.empty()) {
    std::fputs("mkref: -out is required\n", stderr);
    Usage();
    return 2;
  }
  if (auto st = quev::mkref::Generate(opt); !st) {
    std::fprintf(stderr, "mkref: %s\n", st.error().Message().c_str());
    return 1;
  }
  return 0;
}
