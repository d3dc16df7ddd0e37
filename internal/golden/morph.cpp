// Erosion and dilation by separable running counts: the cost does not depend on the radius.
#include "golden/morph.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/parallel.hpp"

namespace quev::golden {
namespace {

// Columns per vertical-pass work item: each worker keeps its running sums in cache.
constexpr int64_t kStrip = 256;

// Counts the pixels of interest (set for dilation, clear for erosion) in the clipped window
// [x - r, x + r] of every pixel of one row.
void RowCounts(const uint8_t* in, int64_t w, int64_t r, bool wantSet, uint32_t* out) {
  auto hit = [&](int64_t x) -> uint32_t { return (in[x] != 0) == wantSet; };
  uint32_t c = 0;
  for (int64_t x = 0; x <= std::min(r, w - 1); ++x) c += hit(x);
  for (int64_t x = 0; x < w; ++x) {
    out[x] = c;
    if (x + r + 1 < w) c += hit(x + r + 1);
    if (x - r >= 0) c -= hit(x - r);
  }
}

// Sums the row counts over the clipped window [y - r, y + r] for columns x0..x1-1 and writes
// the result: set when no pixel of interest lies in the window (erosion) or some does (dilation).
void ColumnSums(const uint32_t* counts, int64_t w, int64_t h, int64_t r, int64_t x0, int64_t x1, bool dilate,
                uint8_t* out) {
  const int64_t n = x1 - x0;
  uint32_t sum[kStrip] = {};
  for (int64_t y = 0; y <= std::min(r, h - 1); ++y) {
    const uint32_t* row = counts + y * w + x0;
    for (int64_t i = 0; i < n; ++i) sum[i] += row[i];
  }
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* o = out + y * w + x0;
    if (dilate) {
      for (int64_t i = 0; i < n; ++i) o[i] = sum[i] != 0;
    } else {
      for (int64_t i = 0; i < n; ++i) o[i] = sum[i] == 0;
    }
    if (y + r + 1 < h) {
      const uint32_t* add = counts + (y + r + 1) * w + x0;
      for (int64_t i = 0; i < n; ++i) sum[i] += add[i];
    }
    if (y - r >= 0) {
      const uint32_t* sub = counts + (y - r) * w + x0;
      for (int64_t i = 0; i < n; ++i) sum[i] -= sub[i];
    }
  }
}

Mask Morph(const Mask& m, int radius, bool dilate) {
  const int64_t r = std::clamp(radius, 0, kMaxRadius);
  if (r == 0 || !m.Valid()) return m.Clone();
  const int64_t w = m.W, h = m.H;
  // Every count is written by the horizontal pass before it is read, so no zero fill.
  std::unique_ptr<uint32_t[]> counts(new uint32_t[static_cast<size_t>(w * h)]);
  const uint8_t* in = m.Pix.data();
  uint32_t* c = counts.get();
  // Erosion counts clear pixels: a pixel survives when its window holds none.
  common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y) RowCounts(in + y * w, w, r, dilate, c + y * w);
  });
  Mask out;
  out.W = w;
  out.H = h;
  out.Pix.resize(static_cast<size_t>(w * h));
  uint8_t* o = out.Pix.data();
  const int64_t strips = (w + kStrip - 1) / kStrip;
  common::ParallelRows(strips, [&](int64_t s0, int64_t s1) {
    for (int64_t s = s0; s < s1; ++s) ColumnSums(c, w, h, r, s * kStrip, std::min(w, (s + 1) * kStrip), dilate, o);
  });
  return out;
}

}  // namespace

Mask Erode(const Mask& m, int r) { return Morph(m, r, false); }
Mask Dilate(const Mask& m, int r) { return Morph(m, r, true); }

std::optional<Mask> Erode(const std::optional<Mask>& m, int r) {
  if (!m) return std::nullopt;
  return Erode(*m, r);
}

std::optional<Mask> Dilate(const std::optional<Mask>& m, int r) {
  if (!m) return std::nullopt;
  return Dilate(*m, r);
}

Mask Open(const Mask& m, int r) { return Dilate(Erode(m, r), r); }
Mask Close(const Mask& m, int r) { return Erode(Dilate(m, r), r); }

}  // namespace quev::golden
