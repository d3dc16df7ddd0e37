// Boundary band and square dilation.
#include "inspect/exclusion.hpp"

#include <algorithm>

#include "common/parallel.hpp"

namespace quev::inspect::detail {

namespace {
constexpr int64_t kFar = int64_t{1} << 30;
}

namespace {

// Small radii: OR of shifted rows, which vectorises.
// Sizes are copied into the workers: byte stores could otherwise alias them and block vectorising.
void growShifted(const Mask& mask, const int64_t w, const int64_t h, const int64_t r, Mask& mid, Mask& out) {
  const uint8_t* in = mask.data();
  uint8_t* m = mid.data();
  uint8_t* o = out.data();
  common::ParallelRows(h, [in, m, w, r](int64_t y0, int64_t y1) {
    const int64_t W = w, R = r;
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* __restrict src = in + y * W;
      uint8_t* __restrict dst = m + y * W;
      std::copy(src, src + W, dst);
      for (int64_t k = 1; k <= R && k < W; ++k) {
        for (int64_t x = 0; x < W - k; ++x) dst[x] |= src[x + k];
        for (int64_t x = k; x < W; ++x) dst[x] |= src[x - k];
      }
    }
  });
  common::ParallelRows(h, [m, o, w, h, r](int64_t y0, int64_t y1) {
    const int64_t W = w, H = h, R = r;
    for (int64_t y = y0; y < y1; ++y) {
      uint8_t* __restrict dst = o + y * W;
      const int64_t ya = std::max<int64_t>(0, y - R), yb = std::min(H - 1, y + R);
      std::copy(m + ya * W, m + (ya + 1) * W, dst);
      for (int64_t yy = ya + 1; yy <= yb; ++yy) {
        const uint8_t* __restrict src = m + yy * W;
        for (int64_t x = 0; x < W; ++x) dst[x] |= src[x];
      }
    }
  });
}

// Any radius: distance to the nearest set pixel along each axis, two linear passes.
void growScan(const Mask& mask, int64_t width, int64_t height, int64_t radius, Mask& mid, Mask& out) {
  common::ParallelRows(height, [&](int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* src = mask.data() + y * width;
      uint8_t* dst = mid.data() + y * width;
      int64_t last = -kFar;
      for (int64_t x = 0; x < width; ++x) {
        if (src[x]) last = x;
        dst[x] = x - last <= radius;
      }
      int64_t next = kFar;
      for (int64_t x = width - 1; x >= 0; --x) {
        if (src[x]) next = x;
        dst[x] |= static_cast<uint8_t>(next - x <= radius);
      }
    }
  });
  constexpr int64_t kBlock = 256;
  const int64_t blocks = (width + kBlock - 1) / kBlock;
  const int32_t far = static_cast<int32_t>(kFar), r = static_cast<int32_t>(std::min(radius, kFar));
  common::ParallelRows(blocks, [&](int64_t b0, int64_t b1) {
    std::vector<int32_t> count(static_cast<size_t>(kBlock));
    for (int64_t b = b0; b < b1; ++b) {
      const int64_t x0 = b * kBlock, nx = std::min(width, x0 + kBlock) - x0;
      std::fill(count.begin(), count.end(), far);
      for (int64_t y = 0; y < height; ++y) {
        const uint8_t* src = mid.data() + y * width + x0;
        uint8_t* dst = out.data() + y * width + x0;
        for (int64_t x = 0; x < nx; ++x) {
          count[x] = src[x] ? 0 : std::min(count[x] + 1, far);
          dst[x] = count[x] <= r;
        }
      }
      std::fill(count.begin(), count.end(), far);
      for (int64_t y = height - 1; y >= 0; --y) {
        const uint8_t* src = mid.data() + y * width + x0;
        uint8_t* dst = out.data() + y * width + x0;
        for (int64_t x = 0; x < nx; ++x) {
          count[x] = src[x] ? 0 : std::min(count[x] + 1, far);
          dst[x] |= static_cast<uint8_t>(count[x] <= r);
        }
      }
    }
  });
}

constexpr int64_t kShiftedMaxRadius = 8;

}  // namespace

Mask clearMask(int64_t w, int64_t h) {
  Mask m(static_cast<size_t>(std::max<int64_t>(w, 0) * std::max<int64_t>(h, 0)), common::kNoFill);
  uint8_t* p = m.data();
  common::ParallelRows(h, [p, w](int64_t y0, int64_t y1) { std::fill(p + y0 * w, p + y1 * w, uint8_t{0}); });
  return m;
}

// Both ways give the same square dilation; rows split over workers in the first pass and
// columns in the second, which changes no pixel.
Mask grow(const Mask& mask, int64_t width, int64_t height, int64_t radius) {
  if (radius < 1) return mask;
  const size_t n = static_cast<size_t>(width * height);
  Mask mid(n, common::kNoFill), out(n, common::kNoFill);  // both passes write every pixel
  if (radius <= kShiftedMaxRadius) growShifted(mask, width, height, radius, mid, out);
  else growScan(mask, width, height, radius, mid, out);
  return out;
}

Mask edgeExclusion(const RegionsView& reg, int64_t margin) {
  const int64_t w = reg.Width, h = reg.Height;
  if (w <= 0 || h <= 0) return {};
  const size_t n = static_cast<size_t>(w * h);
  if (reg.Material.size() != n) return {};
  const bool hasSkip = reg.Skip.size() == n;
  if (margin > 0) {
    // One key per pixel: the material, with the skip state in the high bit when there is one.
    Mask keyed;
    const uint8_t* key = reg.Material.data();
    if (hasSkip) {
      keyed.resize(n, common::kNoFill);
      common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
        for (int64_t i = y0 * w; i < y1 * w; ++i) {
          keyed[i] = static_cast<uint8_t>(reg.Material[i] | (reg.Skip[i] != 0 ? 0x80 : 0));
        }
      });
      key = keyed.data();
    }
    Mask edge(n, common::kNoFill);  // every row is written in full
    uint8_t* edges = edge.data();
    common::ParallelRows(h, [key, edges, w, h](int64_t y0, int64_t y1) {
      const int64_t W = w, H = h;
      for (int64_t y = y0; y < y1; ++y) {
        // Rows outside the image are replaced by the row itself, which adds no difference.
        const uint8_t* __restrict r0 = key + std::max<int64_t>(0, y - 1) * W;
        const uint8_t* __restrict r1 = key + y * W;
        const uint8_t* __restrict r2 = key + std::min(H - 1, y + 1) * W;
        uint8_t* __restrict out = edges + y * W;
        auto clipped = [=](int64_t x) {
          const int64_t xa = std::max<int64_t>(0, x - 1), xb = std::min(W - 1, x + 1);
          const uint8_t c = r1[x];
          bool d = false;
          for (int64_t xx = xa; xx <= xb; ++xx) d |= (r0[xx] != c) | (r1[xx] != c) | (r2[xx] != c);
          out[x] = d;
        };
        clipped(0);
        for (int64_t x = 1; x < W - 1; ++x) {
          const uint8_t c = r1[x];
          const uint8_t d = static_cast<uint8_t>((r0[x - 1] ^ c) | (r0[x] ^ c) | (r0[x + 1] ^ c) | (r1[x - 1] ^ c) |
                                                 (r1[x + 1] ^ c) | (r2[x - 1] ^ c) | (r2[x] ^ c) | (r2[x + 1] ^ c));
          out[x] = d != 0;
        }
        if (W > 1) clipped(W - 1);
      }
    });
    if (margin > 1) edge = grow(edge, w, h, margin - 1);
    if (hasSkip) {
      for (size_t i = 0; i < n; ++i) edge[i] |= static_cast<uint8_t>(reg.Skip[i] != 0);
    }
    return edge;
  }
  if (hasSkip) {
    Mask out(n, common::kNoFill);
    for (size_t i = 0; i < n; ++i) out[i] = reg.Skip[i] != 0;
    return out;
  }
  return {};
}

}  // namespace quev::inspect::detail
