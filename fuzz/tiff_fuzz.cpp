// Feeds arbitrary bytes to the TIFF decoder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/tiff_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quev::core::GrayImage img;
  // A lower pixel limit than the program's keeps the fuzzer inside its memory budget.
  constexpr int64_t kFuzzMaxPixels = int64_t{64} << 20;
  std::string err =
      quev::core::detail::DecodeTiff(std::string_view(reinterpret_cast<const char*>(data), size), img, kFuzzMaxPixels);
  if (err.empty() && img.Data.size() != static_cast<size_t>(img.Width * img.Height)) __builtin_trap();
  return 0;
}
