// Removing small blobs and filling small enclosed holes of a mask.
#pragma once

#include <cstdint>
#include <optional>

#include "common/error.hpp"
#include "golden/mask.hpp"

namespace quev::golden {

// Clears the 8-connected blobs of fewer than minArea pixels; with fillHoles, then sets the
// 4-connected clear regions of fewer than minArea pixels that touch no image border. minArea
// <= 1 or an invalid mask gives a copy. A mask larger than the golden board allows
// (MaskSizeFits) is refused with an error.
common::Result<Mask> AreaFilter(const Mask& m, int64_t minArea, bool fillHoles);
common::Result<std::optional<Mask>> AreaFilter(const std::optional<Mask>& m, int64_t minArea, bool fillHoles);

}  // namespace quev::golden
