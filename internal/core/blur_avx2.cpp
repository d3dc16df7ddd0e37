// The AVX2 rows of the blur; their sums are those of the plain loops, tap by tap.
#include <immintrin.h>

#include <cstring>

#include "core/blur_rows.hpp"
#include "core/pixel_round.hpp"

namespace quev::core::detail {

__attribute__((target("avx2"))) int64_t HorizontalAvx2(const double* padded, int64_t width, const double* k,
                                                       int64_t taps, double* out) {
  int64_t x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256d k0 = _mm256_set1_pd(k[0]);
    const double* s = padded + x;
    __m256d a[8];
    for (int j = 0; j < 8; ++j) a[j] = _mm256_mul_pd(_mm256_loadu_pd(s + 4 * j), k0);
    for (int64_t i = 1; i < taps; ++i) {
      const double* t = s + i;
      __m256d ki = _mm256_set1_pd(k[i]);
      for (int j = 0; j < 8; ++j) a[j] = _mm256_add_pd(a[j], _mm256_mul_pd(_mm256_loadu_pd(t + 4 * j), ki));
    }
    for (int j = 0; j < 8; ++j) _mm256_storeu_pd(out + x + 4 * j, a[j]);
  }
  return x;
}

__attribute__((target("avx2"))) int64_t VerticalAvx2(const double* const* rows, int64_t width, const double* k,
                                                     int64_t taps, uint8_t* out) {
  int64_t x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256d k0 = _mm256_set1_pd(k[0]);
    const double* s = rows[0] + x;
    __m256d a[8];
    for (int j = 0; j < 8; ++j) a[j] = _mm256_mul_pd(_mm256_loadu_pd(s + 4 * j), k0);
    for (int64_t i = 1; i < taps; ++i) {
      const double* t = rows[i] + x;
      __m256d ki = _mm256_set1_pd(k[i]);
      for (int j = 0; j < 8; ++j) a[j] = _mm256_add_pd(a[j], _mm256_mul_pd(_mm256_loadu_pd(t + 4 * j), ki));
    }
    for (int j = 0; j < 8; j += 4) {
      __m128i w01 = _mm_packus_epi32(detail::RoundUnit4(a[j]), detail::RoundUnit4(a[j + 1]));
      __m128i w23 = _mm_packus_epi32(detail::RoundUnit4(a[j + 2]), detail::RoundUnit4(a[j + 3]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * j), _mm_packus_epi16(w01, w23));
    }
  }
  return x;
}

__attribute__((target("avx2"))) int64_t ToDoublesAvx2(const uint8_t* src, int64_t n, double* dst) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    int32_t four;
    std::memcpy(&four, src + i, 4);
    __m128i v = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four));
    _mm256_storeu_pd(dst + i, _mm256_cvtepi32_pd(v));
  }
  return i;
}

}  // namespace quev::core::detail
