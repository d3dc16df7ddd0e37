// The AVX2 blur: both passes in single precision, and the plain sum wherever that cannot be sure.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/blur_rows.hpp"

namespace quev::core::detail {
namespace {

// Why the bytes match the plain passes. The approximation sums the same real quantity in
// another order: the vertical pass first, over the bytes, then the horizontal pass. The kernel
// is symmetric, so each pass adds the two values under a pair of equal taps first and takes one
// fused multiply-add per pair, the centre tap first. With u = 2^-24 and every partial sum below
// 256: the vertical pass adds bytes exactly and rounds r+1 times, and rounding the taps costs
// u 256, so it lies within (r+2) u 256 of its real sum; the horizontal pass adds that error,
// u 256 for its pair sums, (r+1) u 256 for its roundings and u 256 for its taps, and v + 0.5 one
// more u 256: (2r+6) u 256 in all, which the plain passes give to within 1e-11. Where v + 0.5 is
// farther than that and one more u 256 (for the second-order terms) from a whole number, both
// round alike; the other pixels are redone with the plain sums.
float NearBound(int64_t taps) { return static_cast<float>(taps + 6) * 0x1p-16f; }

#define QUEV_AVX2 __attribute__((target("avx2,fma")))
#define QUEV_AVX2_LAMBDA __attribute__((target("avx2,fma"), always_inline))

// Bytes of four vectors of sums at out[0..31]; the columns too near a rounding step go to redo.
QUEV_AVX2_LAMBDA inline void Bytes32(__m256 a0, __m256 a1, __m256 a2, __m256 a3, float near, uint8_t* out,
                                     int64_t base, std::vector<int32_t>& redo) {
  const __m256 half = _mm256_set1_ps(0.5f), lo = _mm256_set1_ps(near), hi = _mm256_set1_ps(1 - near);
  uint32_t close = 0;
  auto lanes = [&](__m256 a, int j) QUEV_AVX2_LAMBDA {
    const __m256 t = _mm256_add_ps(a, half);
    const __m256 f = _mm256_sub_ps(t, _mm256_floor_ps(t));
    const __m256 n = _mm256_or_ps(_mm256_cmp_ps(f, lo, _CMP_LT_OQ), _mm256_cmp_ps(f, hi, _CMP_GT_OQ));
    close |= static_cast<uint32_t>(_mm256_movemask_ps(n)) << (8 * j);
    return _mm256_cvttps_epi32(t);
  };
  const __m256i v0 = lanes(a0, 0), v1 = lanes(a1, 1), v2 = lanes(a2, 2), v3 = lanes(a3, 3);
  const __m256i b = _mm256_packus_epi16(_mm256_packs_epi32(v0, v1), _mm256_packs_epi32(v2, v3));
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + base), _mm256_permutevar8x32_epi32(b, order));
  while (close != 0) {
    redo.push_back(static_cast<int32_t>(base + __builtin_ctz(close)));
    close &= close - 1;
  }
}

}  // namespace

// Eight bytes widened to 32-bit lanes.
QUEV_AVX2_LAMBDA inline __m256i Load8(const uint8_t* p) {
  int64_t eight;
  std::memcpy(&eight, p, 8);
  return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight));
}

// Vertical sums of columns 0..w-1 of the rows at row[0..2r], into col[0..w-1].
QUEV_AVX2 void VerticalFirst(const uint8_t* const* row, int64_t w, const float* k, int64_t r, float* col) {
  int64_t x = 0;
  auto block = [&]<int N>(int64_t at) QUEV_AVX2_LAMBDA {
    __m256 a[N];
    const __m256 kr = _mm256_set1_ps(k[r]);
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) a[j] = _mm256_mul_ps(_mm256_cvtepi32_ps(Load8(row[r] + at + 8 * j)), kr);
    for (int64_t i = 0; i < r; ++i) {
      const __m256 ki = _mm256_set1_ps(k[i]);
      const uint8_t *p = row[i] + at, *q = row[2 * r - i] + at;
      // Pairs of bytes add exactly.
#pragma GCC unroll 8
      for (int j = 0; j < N; ++j)
        a[j] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(Load8(p + 8 * j), Load8(q + 8 * j))), ki, a[j]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) _mm256_storeu_ps(col + at + 8 * j, a[j]);
  };
  for (; x + 64 <= w; x += 64) block.template operator()<8>(x);
  for (; x + 8 <= w; x += 8) block.template operator()<1>(x);
  for (; x < w; ++x) {
    float a = static_cast<float>(row[r][x]) * k[r];
    // Fused as in the vector lanes: the bound counts one rounding per pair.
    for (int64_t i = 0; i < r; ++i) a = std::fma(static_cast<float>(row[i][x] + row[2 * r - i][x]), k[i], a);
    col[x] = a;
  }
}

// Horizontal sums of the padded column sums (p[c + r] holds column c) into bytes of columns
// 0..w-1; p holds 32 readable floats beyond column w + r - 1. Columns too near a rounding step
// go to redo.
QUEV_AVX2 void HorizontalBytes(const float* p, int64_t w, const float* k, int64_t r, uint8_t* out,
                               std::vector<int32_t>& redo) {
  const float near = NearBound(2 * r + 1);
  auto block = [&]<int N>(int64_t at, uint8_t* dst, int64_t base) QUEV_AVX2_LAMBDA {
    __m256 a[N];
    const __m256 kr = _mm256_set1_ps(k[r]);
    const float* s = p + at;
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) a[j] = _mm256_mul_ps(_mm256_loadu_ps(s + r + 8 * j), kr);
    for (int64_t i = 0; i < r; ++i) {
      const __m256 ki = _mm256_set1_ps(k[i]);
      const float *u = s + i, *v = s + 2 * r - i;
#pragma GCC unroll 8
      for (int j = 0; j < N; ++j)
        a[j] = _mm256_fmadd_ps(_mm256_add_ps(_mm256_loadu_ps(u + 8 * j), _mm256_loadu_ps(v + 8 * j)), ki, a[j]);
    }
    Bytes32(a[0], a[1], a[2], a[3], near, dst, base, redo);
    if constexpr (N == 8) Bytes32(a[4], a[5], a[6], a[7], near, dst, base + 32, redo);
  };
  int64_t x = 0;
  for (; x + 64 <= w; x += 64) block.template operator()<8>(x, out, x);
  for (; x + 32 <= w; x += 32) block.template operator()<4>(x, out, x);
  if (x < w) {
    // The last columns through a small buffer; lanes beyond the row are dropped.
    alignas(32) uint8_t tail[32];
    const size_t before = redo.size();
    block.template operator()<4>(x, tail, 0);
    std::memcpy(out + x, tail, static_cast<size_t>(w - x));
    size_t keep = before;
    for (size_t i = before; i < redo.size(); ++i)
      if (redo[i] < w - x) redo[keep++] = static_cast<int32_t>(redo[i] + x);
    redo.resize(keep);
  }
}

QUEV_AVX2 void BlurRowsAvx2(const uint8_t* src, int64_t w, int64_t h, const double* k, int64_t taps, int64_t y0,
                            int64_t y1, uint8_t* out) {
  const int64_t r = taps / 2;
  std::vector<float> kf(k, k + taps);
  // Vertical sums first, over the rows in place: each source row stays in cache for the 2r+1
  // output rows that read it, and only one row of sums is kept.
  std::vector<float> padded(static_cast<size_t>(w + 2 * r + 32), 0.0f);
  std::vector<const uint8_t*> rows(static_cast<size_t>(taps));
  std::vector<int32_t> redo;
  float* col = padded.data() + r;
  for (int64_t y = y0; y < y1; ++y) {
    for (int64_t i = 0; i < taps; ++i) rows[static_cast<size_t>(i)] = src + std::clamp<int64_t>(y + i - r, 0, h - 1) * w;
    VerticalFirst(rows.data(), w, kf.data(), r, col);
    // The edge column repeated outside the image.
    std::fill(padded.begin(), padded.begin() + r, col[0]);
    std::fill(col + w, col + w + r, col[w - 1]);
    uint8_t* o = out + y * w;
    redo.clear();
    HorizontalBytes(padded.data(), w, kf.data(), r, o, redo);
    for (int32_t x : redo) o[x] = BlurPixelExact(src, w, h, x, y, k, taps);
  }
}

}  // namespace quev::core::detail
