// libtiff decoding with plain string errors (built by both the project and the fuzzing compiler).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/gray.hpp"

namespace quev::core {

// Larger images are refused before anything is allocated.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 31;

namespace detail {
// Empty result on success; otherwise the error message. Images of more than max_pixels are
// refused before their pixels are allocated. With want_width above 0, an image whose header
// gives an empty size or another size than want_width x want_height decodes no pixels: out
// holds that size and no data.
std::string DecodeTiff(std::string_view bytes, GrayImage& out, int64_t max_pixels = kMaxImagePixels,
                       int64_t want_width = 0, int64_t want_height = 0);
}  // namespace detail

}  // namespace quev::core
