// Removing small blobs and filling small enclosed holes of a mask.
#pragma once

#include <cstdint>
#include <optional>

#include "golden/mask.hpp"

namespace quev::golden {

// Pixel indices are 32-bit, so larger masks are returned unfiltered.
inline constexpr int64_t kMaxFilterPixels = int64_t{1} << 31;

// Clears the 8-connected blobs of fewer than minArea pixels; with fillHoles, then sets the
// 4-connected clear regions of fewer than minArea pixels that touch no image border. minArea
// <= 1 or an invalid mask gives a copy.
Mask AreaFilter(const Mask& m, int64_t minArea, bool fillHoles);
std::optional<Mask> AreaFilter(const std::optional<Mask>& m, int64_t minArea, bool fillHoles);

}  // namespace quev::golden
