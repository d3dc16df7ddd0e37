// Erosion and dilation by separable running counts: the cost does not depend on the radius.
#include "golden/morph.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/parallel.hpp"

namespace quev::golden {
namespace {

// Columns per work item. A strip's row counts and running sums stay in its worker's cache.
constexpr int64_t kStrip = 256;
// Counts and sums reach at most 2 * kMaxRadius + 1, so 16 bits hold them.
static_assert(2 * kMaxRadius + 1 <= 0x7fff);
// Rows fetched ahead of use.
constexpr int64_t kAhead = 4;

// Running sum of n values: c[0] = first and c[i] = c[i - 1] + step[i - 1].
void Scan(int16_t first, const int16_t* step, int64_t n, int16_t* c) {
  int16_t acc = first;
  c[0] = acc;
  int64_t i = 1;
#ifdef __SSE2__
  // Eight lanes at a time: a log-step prefix within the vector, then the carry.
  __m128i carry = _mm_set1_epi16(acc);
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(step + i - 1));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi16(v, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c + i), v);
    const __m128i hi = _mm_unpackhi_epi64(v, v);
    carry = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xff), 0xff);
  }
  acc = c[i - 1];
#endif
  for (; i < n; ++i) {
    acc = static_cast<int16_t>(acc + step[i - 1]);
    c[i] = acc;
  }
}

// One strip of columns x0..x1-1. The horizontal pass keeps, per row, a running count of the
// pixels of interest (set for dilation, clear for erosion) in the clipped window [x - r, x + r];
// the vertical pass keeps, per column, a running sum over rows [y - r, y + r] of the rows whose
// count is not 0 (the window holds a pixel of interest exactly when that sum is not 0). Only
// the 2r + 2 rows that the vertical window spans are kept, in a ring, so nothing but the input
// and the output travels through main memory.
class Strip {
 public:
  Strip(const Mask& m, int64_t r, bool dilate)
      : in_(m.Pix.data()), w_(m.W), h_(m.H), r_(r), dilate_(dilate), ring_(2 * r + 2),
        rows_(static_cast<size_t>(ring_ * kStrip)), step_(kStrip), count_(kStrip) {}

  void Run(int64_t x0, int64_t x1, uint8_t* out) {
    x0_ = x0;
    n_ = x1 - x0;
    alignas(64) uint16_t sum[kStrip] = {};
    const int64_t first = std::min(r_, h_ - 1);
    for (int64_t y = 0; y <= first; ++y) {
      const uint8_t* c = RowHits(y);
      for (int64_t i = 0; i < n_; ++i) sum[i] = static_cast<uint16_t>(sum[i] + c[i]);
    }
    for (int64_t y = 0; y < h_; ++y) {
      Prefetch(y + r_ + 1 + kAhead, y + kAhead, out);
      uint8_t* o = out + y * w_ + x0;
      if (dilate_) {
        for (int64_t i = 0; i < n_; ++i) o[i] = sum[i] != 0;
      } else {
        for (int64_t i = 0; i < n_; ++i) o[i] = sum[i] == 0;
      }
      // Row y + r + 1 enters the window and row y - r leaves it; the ring holds both.
      const uint8_t* add = y + r_ + 1 < h_ ? RowHits(y + r_ + 1) : nullptr;
      const uint8_t* sub = y - r_ >= 0 ? Ring(y - r_) : nullptr;
      if (add != nullptr && sub != nullptr) {
        for (int64_t i = 0; i < n_; ++i) sum[i] = static_cast<uint16_t>(sum[i] + add[i] - sub[i]);
      } else if (add != nullptr) {
        for (int64_t i = 0; i < n_; ++i) sum[i] = static_cast<uint16_t>(sum[i] + add[i]);
      } else if (sub != nullptr) {
        for (int64_t i = 0; i < n_; ++i) sum[i] = static_cast<uint16_t>(sum[i] - sub[i]);
      }
    }
  }

 private:
  uint8_t* Ring(int64_t y) { return rows_.data() + (y % ring_) * kStrip; }

  // Strip rows are short and a whole row apart, which the hardware prefetcher does not
  // follow: fetch the input row that enters the window and the output row ahead of use.
  void Prefetch(int64_t inY, int64_t outY, uint8_t* out) const {
    if (inY < h_) {
      const uint8_t* row = in_ + inY * w_;
      const int64_t lo = std::max<int64_t>(0, x0_ - r_), hi = std::min(w_, x0_ + n_ + r_);
      for (int64_t x = lo; x < hi; x += 64) __builtin_prefetch(row + x);
      __builtin_prefetch(row + hi - 1);
    }
    if (outY < h_) {
      uint8_t* row = out + outY * w_ + x0_;
      for (int64_t x = 0; x < n_; x += 64) __builtin_prefetch(row + x, 1);
      __builtin_prefetch(row + n_ - 1, 1);
    }
  }

  // Whether the row window of each strip column holds a pixel of interest, into the ring. The
  // count at x0 is summed directly; each later one is the previous count plus the pixel
  // entering the window and minus the pixel leaving it.
  const uint8_t* RowHits(int64_t y) {
    const uint8_t* row = in_ + y * w_;
    const uint8_t flip = dilate_ ? 0 : 1;
    int32_t c = 0;
    const int64_t lo = std::max<int64_t>(0, x0_ - r_), hi = std::min(w_, x0_ + r_ + 1);
    for (int64_t x = lo; x < hi; ++x) c += static_cast<uint8_t>(row[x] != 0) ^ flip;
    // step[i]: change of the count from column x0 + i to x0 + i + 1.
    int16_t* step = step_.data();
    const int64_t last = n_ - 1;
    std::fill(step, step + last, int16_t{0});
    // Entering pixels x0 + i + r + 1 and leaving pixels x0 + i - r, where they exist.
    const int64_t enterEnd = std::min(last, w_ - x0_ - r_ - 1);
    const int64_t enter = x0_ + r_ + 1, leave = x0_ - r_;
    for (int64_t i = 0; i < enterEnd; ++i) step[i] = static_cast<int16_t>((row[enter + i] != 0) ^ flip);
    for (int64_t i = std::max<int64_t>(0, -leave); i < last; ++i)
      step[i] = static_cast<int16_t>(step[i] - ((row[leave + i] != 0) ^ flip));
    int16_t* count = count_.data();
    Scan(static_cast<int16_t>(c), step, n_, count);
    uint8_t* out = Ring(y);
    for (int64_t i = 0; i < n_; ++i) out[i] = count[i] != 0;
    return out;
  }

  const uint8_t* in_;
  int64_t w_, h_, r_;
  bool dilate_;
  int64_t ring_;
  std::vector<uint8_t> rows_;
  std::vector<int16_t> step_, count_;
  int64_t x0_ = 0, n_ = 0;
};

// Radius 1 directly: each output row is the 3 x 3 window of up to three input rows. Rows
// and columns outside the mask are left out, which for AND and OR is the same as repeating
// the edge row or column. Rows go to the workers.
void Morph1Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, int64_t w, bool dilate, uint8_t* v,
               uint8_t* out) {
  // v[x]: the column of three holds a pixel of interest (erosion: a clear pixel).
  int64_t x = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  for (; x + 16 <= w; x += 16) {
    const __m128i pa = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)), zero);
    const __m128i pb = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)), zero);
    const __m128i pc = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x)), zero);
    // All three clear (dilation: none of interest) or any clear (erosion: one of interest).
    const __m128i clear = dilate ? _mm_and_si128(_mm_and_si128(pa, pb), pc) : _mm_or_si128(_mm_or_si128(pa, pb), pc);
    const __m128i hit = dilate ? _mm_andnot_si128(clear, one) : _mm_and_si128(clear, one);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x), hit);
  }
#endif
  for (; x < w; ++x) {
    v[x] = dilate ? static_cast<uint8_t>(a[x] != 0 || b[x] != 0 || c[x] != 0)
                  : static_cast<uint8_t>(a[x] == 0 || b[x] == 0 || c[x] == 0);
  }
  // Output: set for dilation when a hit lies in x-1..x+1; for erosion when none does.
  const uint8_t flip = dilate ? 0 : 1;
  if (w == 1) {
    out[0] = v[0] ^ flip;
    return;
  }
  out[0] = static_cast<uint8_t>(v[0] | v[1]) ^ flip;
  x = 1;
#ifdef __SSE2__
  const __m128i vflip = _mm_set1_epi8(static_cast<char>(flip));
  for (; x + 17 <= w; x += 16) {
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x - 1));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(_mm_or_si128(_mm_or_si128(l, m), r), vflip));
  }
#endif
  for (; x + 1 < w; ++x) out[x] = static_cast<uint8_t>(v[x - 1] | v[x] | v[x + 1]) ^ flip;
  out[w - 1] = static_cast<uint8_t>(v[w - 2] | v[w - 1]) ^ flip;
}

Mask Morph1(const Mask& m, bool dilate) {
  Mask out;
  out.W = m.W;
  out.H = m.H;
  out.Pix.resize(m.Pix.size(), common::kNoFill);  // every row is written
  const int64_t w = m.W, h = m.H;
  const uint8_t* in = m.Pix.data();
  common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
    std::vector<uint8_t> v(static_cast<size_t>(w));
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* a = in + std::max<int64_t>(0, y - 1) * w;
      const uint8_t* c = in + std::min(h - 1, y + 1) * w;
      Morph1Row(a, in + y * w, c, w, dilate, v.data(), out.Pix.data() + y * w);
    }
  });
  return out;
}

Mask Morph(const Mask& m, int radius, bool dilate) {
  const int64_t r = std::clamp(radius, 0, kMaxRadius);
  if (r == 0 || !m.Valid()) return m.Clone();
  if (r == 1) return Morph1(m, dilate);
  Mask out;
  out.W = m.W;
  out.H = m.H;
  out.Pix.resize(m.Pix.size(), common::kNoFill);  // every strip row is written
  uint8_t* o = out.Pix.data();
  const int64_t strips = (m.W + kStrip - 1) / kStrip;
  common::ParallelRows(strips, [&](int64_t s0, int64_t s1) {
    Strip strip(m, r, dilate);
    for (int64_t s = s0; s < s1; ++s) strip.Run(s * kStrip, std::min(m.W, (s + 1) * kStrip), o);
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
