// The golden page's overlay picture: the source picture with the Metal, band and SR layers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/golden/golden_records.hpp"

namespace quev::app::golden {

// A colour channel c moved towards k by alpha percent, rounded.
inline int goldenBlend(int c, int k, int alpha) { return std::clamp((c * (100 - alpha) + k * alpha + 50) / 100, 0, 255); }

// RGBA bytes from the pool, one opaque pixel per picture pixel; none without a picture. A mask
// counts only when it is valid and of the picture's size.
std::optional<ui::RGBABuffer> PackGolden(const core::GrayImage* picture, const quev::golden::Mask* metal,
                                               const quev::golden::Mask* inspect, const quev::golden::Mask* sr,
                                               const goldenView& view);

}  // namespace quev::app::golden
