// Feeds arbitrary bytes to the inspection parameter file reader; a file it accepts must encode
// and decode back to the same settings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "inspect/paramsfile.hpp"

namespace {

// One folder per run, removed at exit; the path is never destroyed so the exit hook can use it.
const std::filesystem::path& WorkDir() {
  static const std::filesystem::path* dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "params-fuzz-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    auto* p = new std::filesystem::path(t);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(WorkDir(), ec);
    });
    return p;
  }();
  return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto in = WorkDir() / "in.json";
  {
    std::ofstream out(in, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto file = quev::inspect::ReadParamsFile(in);
  if (!file) return 0;
  // Writing it again must succeed and read back to the same settings (texts may be repaired).
  auto text = quev::common::EncodeJson(*file, true);
  if (!text) __builtin_trap();
  quev::inspect::ParamsFile back;
  if (!quev::common::DecodeJson(*text, back) || back.Channels != file->Channels || back.Width != file->Width ||
      back.Height != file->Height || back.LearnK != file->LearnK || !back.Validate()) {
    __builtin_trap();
  }
  return 0;
}
