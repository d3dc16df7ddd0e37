// Whole-pixel measurement rectangles and the sub-scene a measurement renders.
#pragma once

#include <cstdint>

#include "core/gray.hpp"
#include "core/light.hpp"

namespace quev::app::light {

// A rectangle of whole pixels: top-left corner and size.
struct pixelRect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const pixelRect&) const = default;
};

// The part of r inside a W x H image, widened to whole pixels and at least one pixel; a
// coordinate that is not a number counts as 0 (an edge) or as a one-pixel extent. Empty only
// for an image without pixels.
pixelRect clampRect(int64_t W, int64_t H, const core::Rect& r);

// A w x h light scene whose row j is row y + j of ls from column x. A rectangle that is not
// inside ls, or a scene whose arrays are shorter than its size, gives an empty scene, which
// renders to an empty image.
core::LightScene subScene(const core::LightScene& ls, int64_t x, int64_t y, int64_t w, int64_t h);

}  // namespace quev::app::light
