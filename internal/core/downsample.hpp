// Area downsampling by an integer factor.
#pragma once

#include "common/error.hpp"
#include "core/gray.hpp"

namespace quev::core {

// Mean of each f x f block; the rest columns and rows are dropped. An image smaller than the
// factor gives one pixel in that direction, the mean of the pixels that exist.
common::Result<GrayImage> DownsampleArea(const GrayImage& img, int64_t factor);

}  // namespace quev::core
