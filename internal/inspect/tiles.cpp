// Tile grid, tile means with their fall-backs, and interpolation between tile centres.
#include "inspect/tiles.hpp"

#include <algorithm>
#include <mutex>

#include "common/parallel.hpp"

namespace quev::inspect::detail {

namespace {
// A tile mean needs this many pixels before it is trusted.
constexpr int64_t kMinTilePixels = 64;
// Sums and counts per material of the kept pixels x0..x1 of a row. One select per material and
// pixel instead of an indexed add, so the loop has no branches and vectorises; the sums are
// whole numbers, so their order changes nothing. Chunks keep the 32-bit sums from overflowing.
template <bool Excl>
void segmentSums(const uint8_t* __restrict mat, const uint8_t* __restrict pix, const uint8_t* __restrict ex,
                 int64_t x0, int64_t x1, std::array<int64_t, kMaterials>& s, std::array<int32_t, kMaterials>& c) {
  static_assert(kMaterials == 4);
  constexpr int64_t kChunk = int64_t{1} << 22;  // 255 * kChunk < 2^32
  for (int64_t b = x0; b < x1; b += kChunk) {
    const int64_t e = std::min(x1, b + kChunk);
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (int64_t x = b; x < e; ++x) {
      const uint32_t keep = Excl ? ex[x] == 0 : 1, m = mat[x], v = pix[x];
      const uint32_t k0 = keep & (m == 0), k1 = keep & (m == 1), k2 = keep & (m == 2), k3 = keep & (m == 3);
      s0 += v & (0u - k0);
      s1 += v & (0u - k1);
      s2 += v & (0u - k2);
      s3 += v & (0u - k3);
      c0 += k0;
      c1 += k1;
      c2 += k2;
      c3 += k3;
    }
    s[0] += s0;
    s[1] += s1;
    s[2] += s2;
    s[3] += s3;
    c[0] += static_cast<int32_t>(c0);
    c[1] += static_cast<int32_t>(c1);
    c[2] += static_cast<int32_t>(c2);
    c[3] += static_cast<int32_t>(c3);
  }
}

}  // namespace

std::vector<int64_t> tileAxis(int64_t len, int64_t tile) {
  int64_t n = len / tile;
  if (n == 0 || len - n * tile >= tile / 2) ++n;
  std::vector<int64_t> b(static_cast<size_t>(n + 1));
  for (int64_t i = 0; i < n; ++i) b[i] = i * tile;
  b[n] = len;
  return b;
}

TileInterp newTileInterp(const std::vector<int64_t>& b) {
  const int64_t n = static_cast<int64_t>(b.size()) - 1;
  const int64_t len = b.back();
  TileInterp t;
  t.i0.assign(static_cast<size_t>(len), 0);
  t.i1.assign(static_cast<size_t>(len), 0);
  t.w.assign(static_cast<size_t>(len), 0);
  std::vector<double> c(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) c[i] = static_cast<double>(b[i] + b[i + 1] - 1) / 2;
  int64_t i = 0;
  for (int64_t j = 0; j < len; ++j) {
    const double x = static_cast<double>(j);
    if (n == 1 || x <= c[0]) continue;
    if (x >= c[n - 1]) {
      t.i0[j] = t.i1[j] = static_cast<int32_t>(n - 1);
      continue;
    }
    while (i + 2 < n && x >= c[i + 1]) ++i;
    t.i0[j] = static_cast<int32_t>(i);
    t.i1[j] = static_cast<int32_t>(i + 1);
    t.w[j] = (x - c[i]) / (c[i + 1] - c[i]);
  }
  return t;
}

TileRef buildTileRef(const ImageView& img, const Mask& excl, int64_t tileSize, const RegionsView& reg, bool smooth) {
  const int64_t w = img.Width, h = img.Height;
  const int64_t tile = std::max<int64_t>(tileSize, 1);
  TileRef t;
  const auto bx = tileAxis(w, tile), by = tileAxis(h, tile);
  t.nx = static_cast<int64_t>(bx.size()) - 1;
  t.ny = static_cast<int64_t>(by.size()) - 1;
  t.xTile.resize(static_cast<size_t>(w));
  t.yTile.resize(static_cast<size_t>(h));
  for (int64_t i = 0; i < t.nx; ++i) std::fill(t.xTile.begin() + bx[i], t.xTile.begin() + bx[i + 1], i);
  for (int64_t i = 0; i < t.ny; ++i) std::fill(t.yTile.begin() + by[i], t.yTile.begin() + by[i + 1], i);
  t.smooth = smooth;
  if (smooth) {
    t.xi = newTileInterp(bx);
    t.yi = newTileInterp(by);
  }
  const int64_t nt = t.nx * t.ny;
  // Sums per material and tile, index m * nt + tile; whole numbers, so merging is exact.
  std::vector<int64_t> sum(static_cast<size_t>(kMaterials * nt), 0), cnt(static_cast<size_t>(kMaterials * nt), 0);
  std::mutex mu;
  common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
    std::vector<int64_t> ps(sum.size(), 0);
    std::vector<int32_t> pc(cnt.size(), 0);
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t rowTile = t.yTile[y] * t.nx;
      const uint8_t* mat = reg.Material.data() + y * w;
      const uint8_t* pix = img.Pix.data() + y * w;
      const uint8_t* ex = excl.empty() ? nullptr : excl.data() + y * w;
      for (int64_t tx = 0; tx < t.nx; ++tx) {
        std::array<int64_t, kMaterials> s{};
        std::array<int32_t, kMaterials> c{};
        if (ex) segmentSums<true>(mat, pix, ex, bx[tx], bx[tx + 1], s, c);
        else segmentSums<false>(mat, pix, ex, bx[tx], bx[tx + 1], s, c);
        for (int m = 0; m < kMaterials; ++m) {
          ps[m * nt + rowTile + tx] += s[m];
          pc[m * nt + rowTile + tx] += c[m];
        }
      }
    }
    std::lock_guard lock(mu);
    for (size_t i = 0; i < sum.size(); ++i) {
      sum[i] += ps[i];
      cnt[i] += pc[i];
    }
  });
  for (int m = 0; m < kMaterials; ++m) {
    const int64_t* S = sum.data() + m * nt;
    const int64_t* C = cnt.data() + m * nt;
    int64_t totS = 0, totC = 0;
    for (int64_t i = 0; i < nt; ++i) {
      totS += S[i];
      totC += C[i];
    }
    if (totC == 0) continue;
    t.has[m] = true;
    t.ref[m].assign(static_cast<size_t>(nt), 0);
    const double global = static_cast<double>(totS) / static_cast<double>(totC);
    bool first = true;
    for (int64_t ty = 0; ty < t.ny; ++ty) {
      for (int64_t tx = 0; tx < t.nx; ++tx) {
        const int64_t i = ty * t.nx + tx;
        if (C[i] > 0) {
          t.tiles[m]++;
          const double own = static_cast<double>(S[i]) / static_cast<double>(C[i]);
          if (first || own < t.minMean[m]) t.minMean[m] = own;
          if (first || own > t.maxMean[m]) t.maxMean[m] = own;
          first = false;
        }
        if (C[i] >= kMinTilePixels) {
          t.ref[m][i] = static_cast<double>(S[i]) / static_cast<double>(C[i]);
          continue;
        }
        int64_t ns = 0, nc = 0;
        for (int64_t yy = std::max<int64_t>(0, ty - 1); yy <= std::min(t.ny - 1, ty + 1); ++yy) {
          for (int64_t xx = std::max<int64_t>(0, tx - 1); xx <= std::min(t.nx - 1, tx + 1); ++xx) {
            ns += S[yy * t.nx + xx];
            nc += C[yy * t.nx + xx];
          }
        }
        t.ref[m][i] = nc >= kMinTilePixels ? static_cast<double>(ns) / static_cast<double>(nc) : global;
      }
    }
  }
  return t;
}

}  // namespace quev::inspect::detail
