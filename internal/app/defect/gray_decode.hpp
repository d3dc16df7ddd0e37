// Image files of any of the four formats a user may load (PNG, JPEG, BMP, TIFF) as 8-bit grey,
// with plain string errors (built by both the project and the fuzzing compiler).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/grey.hpp"
#include "core/gray.hpp"

namespace quev::app::defect {

// Larger pictures are refused before their pixels are allocated.
inline constexpr int64_t kMaxGrayPixels = int64_t{1} << 31;

enum class grayFormat { unknown, png, jpeg, bmp, tiff };

// The format by the file's leading bytes, whatever its name says.
grayFormat sniffGray(std::string_view bytes);

// Decodes bytes into out; the empty text on success, else the decoder's error. A picture whose
// header gives an empty size, or with want_width above 0 a size other than want_width x
// want_height, decodes no pixels: out holds that size and no data, so a small file claiming a
// huge picture costs no memory.
std::string decodeGray(std::string_view bytes, int64_t want_width, int64_t want_height, int64_t max_pixels,
                       core::GrayImage& out);

// Grey of one colour with 16-bit channels (alpha already applied).
using common::GreyOf16;

namespace detail {
// The header check every reader makes before it takes pixel memory: true when the size is empty
// or not the wanted one, and out then holds that size and no pixels.
bool headerStops(int64_t w, int64_t h, int64_t want_width, int64_t want_height, core::GrayImage& out);
std::string decodeJpegGray(std::string_view bytes, int64_t want_width, int64_t want_height, int64_t max_pixels,
                           core::GrayImage& out);
std::string decodeBmpGray(std::string_view bytes, int64_t want_width, int64_t want_height, int64_t max_pixels,
                          core::GrayImage& out);
}  // namespace detail

}  // namespace quev::app::defect
