// Boundary band and square dilation.
#include "inspect/exclusion.hpp"

#include <algorithm>

#include "common/parallel.hpp"

namespace quev::inspect::detail {

namespace {
constexpr int64_t kFar = int64_t{1} << 30;
}

Mask grow(const Mask& mask, int64_t width, int64_t height, int64_t radius) {
  if (radius < 1) return mask;
  const size_t n = static_cast<size_t>(width * height);
  Mask mid(n, 0), out(n, 0);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* src = mask.data() + y * width;
    uint8_t* dst = mid.data() + y * width;
    int64_t last = -kFar;
    for (int64_t x = 0; x < width; ++x) {
      if (src[x]) last = x;
      if (x - last <= radius) dst[x] = 1;
    }
    int64_t next = kFar;
    for (int64_t x = width - 1; x >= 0; --x) {
      if (src[x]) next = x;
      if (next - x <= radius) dst[x] = 1;
    }
  }
  // Column counters run along whole rows at a time so the passes stay sequential in memory.
  std::vector<int64_t> down(static_cast<size_t>(width), kFar), up(static_cast<size_t>(width), kFar);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* src = mid.data() + y * width;
    uint8_t* dst = out.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      down[x] = src[x] ? 0 : std::min(down[x] + 1, kFar);
      dst[x] |= static_cast<uint8_t>(down[x] <= radius);
    }
  }
  for (int64_t y = height - 1; y >= 0; --y) {
    const uint8_t* src = mid.data() + y * width;
    uint8_t* dst = out.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      up[x] = src[x] ? 0 : std::min(up[x] + 1, kFar);
      dst[x] |= static_cast<uint8_t>(up[x] <= radius);
    }
  }
  return out;
}

Mask edgeExclusion(const Regions& reg, int64_t margin) {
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
      keyed.resize(n);
      common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
        for (int64_t i = y0 * w; i < y1 * w; ++i) {
          keyed[i] = static_cast<uint8_t>(reg.Material[i] | (reg.Skip[i] != 0 ? 0x80 : 0));
        }
      });
      key = keyed.data();
    }
    Mask edge(n, 0);
    common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
      for (int64_t y = y0; y < y1; ++y) {
        // Rows outside the image are replaced by the row itself, which adds no difference.
        const uint8_t* r0 = key + std::max<int64_t>(0, y - 1) * w;
        const uint8_t* r1 = key + y * w;
        const uint8_t* r2 = key + std::min(h - 1, y + 1) * w;
        uint8_t* out = edge.data() + y * w;
        auto clipped = [&](int64_t x) {
          const int64_t xa = std::max<int64_t>(0, x - 1), xb = std::min(w - 1, x + 1);
          const uint8_t c = r1[x];
          bool d = false;
          for (int64_t xx = xa; xx <= xb; ++xx) d |= (r0[xx] != c) | (r1[xx] != c) | (r2[xx] != c);
          out[x] = d;
        };
        clipped(0);
        for (int64_t x = 1; x < w - 1; ++x) {
          const uint8_t c = r1[x];
          out[x] = static_cast<uint8_t>((r0[x - 1] != c) | (r0[x] != c) | (r0[x + 1] != c) | (r1[x - 1] != c) |
                                        (r1[x + 1] != c) | (r2[x - 1] != c) | (r2[x] != c) | (r2[x + 1] != c));
        }
        if (w > 1) clipped(w - 1);
      }
    });
    if (margin > 1) edge = grow(edge, w, h, margin - 1);
    if (hasSkip) {
      for (size_t i = 0; i < n; ++i) edge[i] |= static_cast<uint8_t>(reg.Skip[i] != 0);
    }
    return edge;
  }
  if (hasSkip) {
    Mask out(n);
    for (size_t i = 0; i < n; ++i) out[i] = reg.Skip[i] != 0;
    return out;
  }
  return {};
}

}  // namespace quev::inspect::detail
