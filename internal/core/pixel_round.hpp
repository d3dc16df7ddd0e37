// The grey rounding rule (round half up, clamp to 0..255) in the forms the kernels need.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quev::core::detail {

// Same result as ClampByte for every input, NaN and infinities included: once v + 0.5 is
// clamped to 0..255 it is non-negative, so truncation equals floor.
inline uint8_t RoundByte(double v) {
  double t = v + 0.5;
  t = t > 0 ? t : 0;
  t = t < 255 ? t : 255;
  t = std::fabs(v) <= DBL_MAX ? t : 0;
  return static_cast<uint8_t>(static_cast<int32_t>(t));
}

// Round half up of a value that lies in 0..255 (a blend, mean or non-negative weighted sum
// of bytes, to within rounding): truncating v + 0.5 is then floor(v + 0.5), without clamps.
inline uint8_t RoundUnit(double v) { return static_cast<uint8_t>(static_cast<int32_t>(v + 0.5)); }

#if defined(__x86_64__)
// RoundUnit for four lanes: the results in the low 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m128i RoundUnit4(__m256d v) {
  return _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(0.5)));
}
#endif

}  // namespace quev::core::detail
