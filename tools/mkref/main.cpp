// mkref: writes the sample reference machine.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/flags.hpp"
#include "refgen.hpp"

int main(int argc, char** argv) {
  quev::common::FlagSet flags("mkref");
  std::string out, size;
  bool edgeCases = false;
  uint64_t seed = 0;
  flags.Text(out, "out", "", "the folder to write the FM1, FM2 and BM host folders into; must be given");
  flags.Text(size, "size", "demo", "tiny 96x72, small 512x384 or demo 2048x1536");
  flags.Switch(edgeCases, "edge-cases", false, "also write the awkward models the tests need");
  flags.Unsigned(seed, "seed", 1, "seed of the boards");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (auto code = quev::common::ParseCommandLine(flags, args, std::cerr)) return *code;
  auto usage = [&](const std::string& message) {
    std::cerr << "mkref: " << message << '\n' << flags.Usage();
    return 2;
  };
  if (!flags.Rest().empty()) return usage("bad argument \"" + flags.Rest().front() + "\"");
  quev::mkref::Options opt;
  opt.Out = out;
  if (size == "demo") opt.size = quev::mkref::Size::Demo;
  else if (size == "small") opt.size = quev::mkref::Size::Small;
  else if (size == "tiny") opt.size = quev::mkref::Size::Tiny;
  else return usage("unknown size \"" + size + "\"");
  if (seed > 0xffffffffULL) return usage("bad seed " + std::to_string(seed));
  opt.Seed = static_cast<uint32_t>(seed);
  opt.EdgeCases = edgeCases;
  if (opt.Out.empty()) return usage("-out is required");
  if (auto st = quev::mkref::Generate(opt); !st) {
    std::fprintf(stderr, "mkref: %s\n", st.error().Message().c_str());
    return 1;
  }
  return 0;
}
