// The one bilinear formula, plain and for four AVX2 lanes.
#pragma once

#include <cstdint>

#include "core/pixel_round.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quev::core::detail {

// The blend of a = (x0, y0), b = (x0 + 1, y0), d = (x0, y0 + 1) and e = (x0 + 1, y0 + 1) at the
// fractions fx, fy: along the rows first, then between them.
inline double Bilinear(double a, double b, double d, double e, double fx, double fy) {
  const double top = a + (b - a) * fx;
  const double bottom = d + (e - d) * fx;
  return top + (bottom - top) * fy;
}

// The bilinear value of an 8-bit image at a point with 0 <= x <= w - 1 and 0 <= y <= h - 1
// (the caller checks); the right and lower neighbours repeat the edge.
inline double BilinearInside(const uint8_t* data, int64_t w, int64_t h, double x, double y) {
  // Non-negative, so truncation is floor.
  const auto x0 = static_cast<int64_t>(x), y0 = static_cast<int64_t>(y);
  const int64_t x1 = x0 + 1 < w ? x0 + 1 : w - 1;
  const int64_t y1 = y0 + 1 < h ? y0 + 1 : h - 1;
  const uint8_t* r0 = data + y0 * w;
  const uint8_t* r1 = data + y1 * w;
  return Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], x - static_cast<double>(x0), y - static_cast<double>(y0));
}

#if defined(__x86_64__)
#define QUEV_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Bilinear for four lanes, the same operations in the same order.
QUEV_AVX2_INLINE __m256d Bilinear4(__m256d a, __m256d b, __m256d d, __m256d e, __m256d fx, __m256d fy) {
  const __m256d top = _mm256_add_pd(a, _mm256_mul_pd(_mm256_sub_pd(b, a), fx));
  const __m256d bottom = _mm256_add_pd(d, _mm256_mul_pd(_mm256_sub_pd(e, d), fx));
  return _mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), fy));
}

#undef QUEV_AVX2_INLINE
#endif

}  // namespace quev::core::detail
