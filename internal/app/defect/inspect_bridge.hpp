// The engine images and maps of the defect page as the inspection reads them, without a copy.
#pragma once

#include <cstdint>
#include <span>

#include "app/golden/golden_queries.hpp"
#include "core/gray.hpp"
#include "inspect/input.hpp"

namespace quev::app::defect {

// The same width, height and pixels.
inline inspect::ImageView inspectImage(const core::GrayImage& img) { return {img.Width, img.Height, img.Data}; }

// That material map and no skip mask.
inline inspect::RegionsView inspectRegions(int64_t width, int64_t height, std::span<const uint8_t> material) {
  return {width, height, material};
}

// Shared regions with their skip mask, if any.
inline inspect::RegionsView inspectRegions(const quev::app::golden::sharedRegions& r) {
  std::span<const uint8_t> material, skip;
  if (r.Material) material = *r.Material;
  if (r.Skip) skip = *r.Skip;
  return {r.Width, r.Height, material, skip};
}

}  // namespace quev::app::defect
