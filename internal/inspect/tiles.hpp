// The tile reference: per material and tile the mean grey value, optionally interpolated.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "inspect/exclusion.hpp"
#include "inspect/input.hpp"
#include "inspect/params.hpp"

namespace quev::inspect::detail {

// Per coordinate of one axis: the two tiles to blend and the weight of the second.
struct TileInterp {
  std::vector<int32_t> i0, i1;
  std::vector<double> w;
};

// Tile bounds of an axis of length len: 0, T, 2T, ..., len.
std::vector<int64_t> tileAxis(int64_t len, int64_t tile);

TileInterp newTileInterp(const std::vector<int64_t>& bounds);

struct TileRef {
  int64_t nx = 0, ny = 0;
  std::vector<int32_t> xTile, yTile;
  bool smooth = false;
  TileInterp xi, yi;
  std::array<std::vector<double>, kMaterials> ref;  // tile (tx, ty) at ty * nx + tx
  std::array<bool, kMaterials> has{};
  std::array<int64_t, kMaterials> tiles{};
  std::array<double, kMaterials> minMean{}, maxMean{};

  // The reference at pixel (x, y); only for a material that has pixels.
  double at(int64_t x, int64_t y, int m) const {
    const double* R = ref[m].data();
    if (!smooth) return R[yTile[y] * nx + xTile[x]];
    const int64_t x0 = xi.i0[x], x1 = xi.i1[x], y0 = yi.i0[y], y1 = yi.i1[y];
    const double wx = xi.w[x], wy = yi.w[y];
    const double top = R[y0 * nx + x0] + (R[y0 * nx + x1] - R[y0 * nx + x0]) * wx;
    const double bottom = R[y1 * nx + x0] + (R[y1 * nx + x1] - R[y1 * nx + x0]) * wx;
    return top + (bottom - top) * wy;
  }
};

TileRef buildTileRef(const ImageView& img, const Mask& excl, int64_t tileSize, const RegionsView& reg, bool smooth);

}  // namespace quev::inspect::detail
