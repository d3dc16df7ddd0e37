// The AVX2 row of a channel render.
#include <immintrin.h>

#include <cfloat>
#include <cstring>

#include "core/render_row.hpp"

namespace quev::core::detail {

// Four pixels per half step, eight per step, with the operations of RenderRowScalar in the
// same order. The gain lookup is a lane permutation of the four-entry table.
__attribute__((target("avx2")))
void RenderRowAvx2(const uint8_t* material, const float* texture, int64_t n, const double* gain, double strength,
                   double offset, uint8_t* out) {
  const __m256 table = _mm256_castpd_ps(_mm256_loadu_pd(gain));
  const __m256d one = _mm256_set1_pd(1), vs = _mm256_set1_pd(strength), voff = _mm256_set1_pd(offset);
  const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255);
  const __m256d dblMax = _mm256_set1_pd(DBL_MAX);
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
  const __m256i three = _mm256_set1_epi64x(3), oneHi = _mm256_set1_epi64x(int64_t{1} << 32);
  auto quad = [&](const uint8_t* m, const float* t) __attribute__((target("avx2"))) {
    int32_t m4;
    std::memcpy(&m4, m, 4);
    // Material value m picks the table's floats 2m and 2m + 1, the two halves of gain[m].
    __m256i idx = _mm256_slli_epi64(_mm256_and_si256(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(m4)), three), 1);
    idx = _mm256_or_si256(idx, _mm256_add_epi64(_mm256_slli_epi64(idx, 32), oneHi));
    const __m256d g = _mm256_castps_pd(_mm256_permutevar8x32_ps(table, idx));
    const __m256d tex = _mm256_cvtps_pd(_mm_loadu_ps(t));
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(tex, one), vs), one), g), voff);
    // RoundByte: max and min return their second operand for NaN, so NaN becomes 0.
    __m256d r = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(v, half), zero), top);
    r = _mm256_and_pd(r, _mm256_cmp_pd(_mm256_and_pd(v, absMask), dblMax, _CMP_LE_OQ));
    return _mm256_cvttpd_epi32(r);
  };
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = quad(material + i, texture + i), b = quad(material + i + 4, texture + i + 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi16(_mm_packus_epi32(a, b), _mm_setzero_si128()));
  }
  RenderRowScalar(material, texture, i, n, gain, strength, offset, out);
}

}  // namespace quev::core::detail
