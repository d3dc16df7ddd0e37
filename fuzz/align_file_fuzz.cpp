// Feeds arbitrary text to the alignment-box file reader; every box it gives has a size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/align_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto boxes = quev::model::ParseAlignSpec(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& b : boxes) {
    if (!(b.W > 0 && b.H > 0) || b.Name.size() < 2 || b.Name[0] != 'P') __builtin_trap();
  }
  return 0;
}
