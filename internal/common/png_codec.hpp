// PNG encoding and decoding to 8-bit grey with plain string errors (built by both the project
// and the fuzzing compiler).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quev::common {

// Larger images are refused before their pixels are allocated.
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 31;

// Pixel (x, y) is Data[y * Width + x].
struct GrayPixels {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<uint8_t> Data;
};

namespace detail {

// Each returns the empty text on success, else the error message.
std::string EncodePngGrayInto(const uint8_t* pix, int64_t width, int64_t height, std::string& out);
std::string DecodePngGrayInto(std::string_view bytes, int64_t max_pixels, GrayPixels& out);

}  // namespace detail
}  // namespace quev::common
