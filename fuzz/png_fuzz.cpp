// Feeds arbitrary bytes to the PNG-to-grey decoder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/png_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quev::common::GrayPixels img;
  std::string err = quev::common::detail::DecodePngGrayInto(
      std::string_view(reinterpret_cast<const char*>(data), size), int64_t{1} << 26, img);
  if (err.empty() && img.Data.size() != static_cast<size_t>(img.Width * img.Height)) __builtin_trap();
  return 0;
}
