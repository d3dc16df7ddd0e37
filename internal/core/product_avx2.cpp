// The AVX2 second half of a product variation row.
#include <immintrin.h>

#include <cstring>

#include "core/product_row.hpp"

namespace quev::core::detail {

namespace {

// hashGrain(x, y, seed) * 2 - 1 of four lanes, from the low 32 bits of x and y.
__attribute__((target("avx2"))) inline __m256d Grain(__m128i x, __m128i y, __m128i seedTerm) {
  __m128i h = _mm_xor_si128(_mm_xor_si128(_mm_mullo_epi32(x, _mm_set1_epi32(0x27D4EB2D)),
                                          _mm_mullo_epi32(y, _mm_set1_epi32(0x165667B1))),
                            seedTerm);
  h = _mm_xor_si128(h, _mm_srli_epi32(h, 15));
  h = _mm_mullo_epi32(h, _mm_set1_epi32(static_cast<int>(0x85EBCA6Bu)));
  h = _mm_xor_si128(h, _mm_srli_epi32(h, 13));
  h = _mm_mullo_epi32(h, _mm_set1_epi32(static_cast<int>(0xC2B2AE35u)));
  h = _mm_xor_si128(h, _mm_srli_epi32(h, 16));
  // The unsigned value exactly: flip the top bit, convert as signed, add 2^31 back.
  const __m256d v = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(h, _mm_set1_epi32(static_cast<int>(0x80000000u)))),
                                  _mm256_set1_pd(2147483648.0));
  return _mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(v, _mm256_set1_pd(0x1p-32)), _mm256_set1_pd(2)), _mm256_set1_pd(1));
}

// Entry m of a four-entry table of doubles in each lane; idx holds 2m, 2m + 1 per lane.
__attribute__((target("avx2"))) inline __m256d Pick(const double* table, __m256i idx) {
  return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_loadu_pd(table)), idx));
}

}  // namespace

__attribute__((target("avx2")))
int64_t ProductFinishAvx2(const ProductFinish& f, const uint8_t* material, const double* octaves, float* texture,
                          int64_t n) {
  const __m256i three = _mm256_set1_epi64x(3), oneHi = _mm256_set1_epi64x(int64_t{1} << 32);
  const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4), one = _mm256_set1_pd(1);
  const __m256d norm = _mm256_set1_pd(kOctaveNorm), sqrt3 = _mm256_set1_pd(kSqrt3);
  const __m128i seedTerm = _mm_set1_epi32(static_cast<int>(f.grainSeed * 0x9E3779B9u));
  const __m128i y32 = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(f.y)));
  int64_t x = 0;
  for (; x + 4 <= n; x += 4) {
    int32_t m4;
    std::memcpy(&m4, material + x, 4);
    const __m256i m = _mm256_and_si256(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(m4)), three);
    __m256i pick = _mm256_slli_epi64(m, 1);
    pick = _mm256_or_si256(pick, _mm256_add_epi64(_mm256_slli_epi64(pick, 32), oneHi));
    const __m256d smooth =
        _mm256_add_pd(_mm256_mul_pd(_mm256_div_pd(_mm256_loadu_pd(octaves + x), norm), Pick(f.sigma, pick)), one);
    const __m128i x32 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(x))), _mm_set_epi32(3, 2, 1, 0));
    const __m256d grain = _mm256_mul_pd(_mm256_mul_pd(Grain(x32, y32, seedTerm), sqrt3), Pick(f.grain, pick));
    __m256d v = _mm256_mul_pd(_mm256_add_pd(grain, smooth), _mm256_cvtps_pd(_mm_loadu_ps(texture + x)));
    // v < 0 ? 0 : (v > 4 ? 4 : v), which keeps a value that is not a number.
    v = _mm256_blendv_pd(v, four, _mm256_cmp_pd(v, four, _CMP_GT_OQ));
    v = _mm256_blendv_pd(v, zero, _mm256_cmp_pd(v, zero, _CMP_LT_OQ));
    _mm_storeu_ps(texture + x, _mm256_cvtpd_ps(v));
  }
  return x;
}

}  // namespace quev::core::detail
