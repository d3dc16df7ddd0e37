// Rectangles, ellipses and polygons in image pixels, and painting or erasing them in a mask.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "golden/mask.hpp"

namespace quev::golden {

// Pixel (x, y) covers the square (x, y)..(x + 1, y + 1); its centre is (x + 0.5, y + 0.5).
struct Pt {
  double X = 0, Y = 0;
  bool operator==(const Pt&) const = default;
};

// Values other than these name no shape and cover nothing.
enum class ShapeKind : int { Rect = 0, Ellipse = 1, Polygon = 2 };

// Pixels x0 <= x < x1, y0 <= y < y1; the empty box is all zeros.
struct PixelBox {
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
  bool operator==(const PixelBox&) const = default;
};

// A rect or ellipse spans the box of corners P0 and P1 (in any order) and ignores Points; a
// polygon is Points, closed from the last vertex back to the first, and ignores the corners.
struct Shape {
  ShapeKind Kind = ShapeKind::Rect;
  Pt P0, P1;
  std::vector<Pt> Points;

  // Rect: left and top edges inside, right and bottom outside. Ellipse: inscribed in the box,
  // boundary inside. Polygon: the even-odd rule, nothing with fewer than three vertices.
  bool Contains(double x, double y) const;
  // The clipped pixel box holding every pixel the shape can cover in a w x h mask.
  PixelBox Bounds(int64_t w, int64_t h) const;
  bool operator==(const Shape&) const = default;
};

// A pixel is covered when the shape contains its centre.

// Pixels x0 <= x < x1 of row y that a shape covers.
using CoveredRun = std::function<void(int64_t y, int64_t x0, int64_t x1)>;
// Calls run for the covered pixels of a w x h mask, row by row from the top, each run once.
// Polygons cost their edges and their area, not vertices times area.
void CoveredRuns(const Shape& s, int64_t w, int64_t h, const CoveredRun& run);

// A copy of m with the covered pixels set. With minGV >= 1 and a grey array of exactly W * H
// values, only covered pixels of grey minGV or more are set. An invalid mask is copied as is.
Mask Add(const Mask& m, const Shape& s, std::span<const uint8_t> gray, int minGV);
std::optional<Mask> Add(const std::optional<Mask>& m, const Shape& s, std::span<const uint8_t> gray, int minGV);

// A copy of m with the covered pixels cleared.
Mask Erase(const Mask& m, const Shape& s);
std::optional<Mask> Erase(const std::optional<Mask>& m, const Shape& s);

}  // namespace quev::golden
