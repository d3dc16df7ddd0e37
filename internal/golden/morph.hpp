// Erosion and dilation with a square window, and their compositions.
#pragma once

#include <optional>

#include "golden/mask.hpp"

namespace quev::golden {

// Radii are clamped to 0..kMaxRadius.
inline constexpr int kMaxRadius = 256;

// Square window of side 2r + 1, clipped at the border: pixels outside the image count neither
// way, so erosion does not eat in from the border and dilation does not grow in from outside.
// Radius 0 and an invalid mask give a copy; nullopt gives nullopt.
Mask Erode(const Mask& m, int r);
Mask Dilate(const Mask& m, int r);
std::optional<Mask> Erode(const std::optional<Mask>& m, int r);
std::optional<Mask> Dilate(const std::optional<Mask>& m, int r);

// Open is Dilate(Erode(m, r), r); Close is Erode(Dilate(m, r), r).
Mask Open(const Mask& m, int r);
Mask Close(const Mask& m, int r);

}  // namespace quev::golden
