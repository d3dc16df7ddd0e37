// Feeds arbitrary bytes to the reader of hand-loaded images (PNG, JPEG, BMP, TIFF), with and
// without a wanted size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/defect/gray_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A lower pixel limit than the program's keeps the fuzzer inside its memory budget.
  constexpr int64_t kFuzzMaxPixels = int64_t{4} << 20;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int64_t want : {0, 7}) {
    quev::core::GrayImage img;
    const std::string err = quev::app::defect::decodeGray(bytes, want, want, kFuzzMaxPixels, img);
    if (!err.empty()) continue;
    const bool sized = img.Data.empty() && (img.Width <= 0 || img.Height <= 0 || want > 0);
    if (!sized && img.Data.size() != static_cast<size_t>(img.Width * img.Height)) __builtin_trap();
    if (want > 0 && !img.Data.empty() && (img.Width != want || img.Height != want)) __builtin_trap();
  }
  return 0;
}
