// The AVX2 row of the product variation.
#include <immintrin.h>

#include <cstring>

#include "core/product_row.hpp"

namespace quev::core::detail {

namespace {

// hashGrain(ix, iy, seed) * 2 - 1 of four lanes, from the low 32 bits of ix and iy.
__attribute__((target("avx2"))) inline __m256d Corner(__m128i ix, __m128i iy, __m128i seedTerm) {
  __m128i h = _mm_xor_si128(_mm_xor_si128(_mm_mullo_epi32(ix, _mm_set1_epi32(0x27D4EB2D)),
                                          _mm_mullo_epi32(iy, _mm_set1_epi32(0x165667B1))),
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
int64_t ProductRowAvx2(const ProductRowTerms& t, const uint8_t* material, float* texture, int64_t n) {
  const __m256i three = _mm256_set1_epi64x(3), oneHi = _mm256_set1_epi64x(int64_t{1} << 32);
  const __m256i lane = _mm256_set_epi64x(3, 2, 1, 0);
  const __m128i one32 = _mm_set1_epi32(1);
  const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4);
  const double* wx = reinterpret_cast<const double*>(t.columns) + 1;
  const int* ix = reinterpret_cast<const int*>(t.columns);  // the low half of each column's ix
  __m128i seedTerm[3];
  double wy[3][kMaterialCount];
  int32_t iy[3][kMaterialCount];
  for (int k = 0; k < 3; ++k) {
    seedTerm[k] = _mm_set1_epi32(static_cast<int>(t.seeds[k] * 0x9E3779B9u));
    for (int m = 0; m < kMaterialCount; ++m) {
      wy[k][m] = t.wy[m * 3 + k];
      iy[k][m] = static_cast<int32_t>(static_cast<uint32_t>(t.iy[m * 3 + k]));
    }
  }
  const __m128i grainSeed = _mm_set1_epi32(static_cast<int>(t.grainSeed * 0x9E3779B9u));
  const __m128i y32 = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(t.y)));
  int64_t x = 0;
  for (; x + 4 <= n; x += 4) {
    int32_t m4;
    std::memcpy(&m4, material + x, 4);
    const __m256i m = _mm256_and_si256(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(m4)), three);
    __m256i pick = _mm256_slli_epi64(m, 1);
    pick = _mm256_or_si256(pick, _mm256_add_epi64(_mm256_slli_epi64(pick, 32), oneHi));
    // The material in the low 32 bits of each lane of four, for the 32-bit tables.
    const __m128i m32 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(m, _mm256_set_epi32(7, 5, 3, 1, 6, 4, 2, 0)));
    const __m256i col = _mm256_add_epi64(_mm256_mul_epu32(m, _mm256_set1_epi64x(3 * t.width)),
                                         _mm256_add_epi64(_mm256_set1_epi64x(x), lane));
    __m256d noise[3];
    for (int k = 0; k < 3; ++k) {
      const __m256i at = _mm256_add_epi64(col, _mm256_set1_epi64x(k * t.width));
      const __m128i cx = _mm256_i64gather_epi32(ix, _mm256_slli_epi64(at, 2), 4);
      const __m256d fx = _mm256_i64gather_pd(wx, _mm256_slli_epi64(at, 1), 8);
      const __m128i cy = _mm_castps_si128(
          _mm_permutevar_ps(_mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(iy[k]))), m32));
      const __m128i cx1 = _mm_add_epi32(cx, one32), cy1 = _mm_add_epi32(cy, one32);
      const __m256d c00 = Corner(cx, cy, seedTerm[k]), c10 = Corner(cx1, cy, seedTerm[k]);
      const __m256d c01 = Corner(cx, cy1, seedTerm[k]), c11 = Corner(cx1, cy1, seedTerm[k]);
      const __m256d top = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(c10, c00), fx), c00);
      const __m256d bottom = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(c11, c01), fx), c01);
      noise[k] = _mm256_add_pd(_mm256_mul_pd(Pick(wy[k], pick), _mm256_sub_pd(bottom, top)), top);
    }
    __m256d smooth = _mm256_add_pd(_mm256_add_pd(noise[0], _mm256_mul_pd(_mm256_set1_pd(0.5), noise[1])),
                                   _mm256_mul_pd(_mm256_set1_pd(0.25), noise[2]));
    smooth = _mm256_add_pd(_mm256_mul_pd(_mm256_div_pd(smooth, _mm256_set1_pd(kOctaveNorm)), Pick(t.sigma, pick)),
                           _mm256_set1_pd(1));
    const __m128i x32 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(x))), _mm_set_epi32(3, 2, 1, 0));
    const __m256d grain =
        _mm256_mul_pd(_mm256_mul_pd(Corner(x32, y32, grainSeed), _mm256_set1_pd(kSqrt3)), Pick(t.grain, pick));
    __m256d f = _mm256_mul_pd(_mm256_add_pd(grain, smooth), _mm256_cvtps_pd(_mm_loadu_ps(texture + x)));
    // f < 0 ? 0 : (f > 4 ? 4 : f), which keeps a value that is not a number.
    f = _mm256_blendv_pd(f, four, _mm256_cmp_pd(f, four, _CMP_GT_OQ));
    f = _mm256_blendv_pd(f, zero, _mm256_cmp_pd(f, zero, _CMP_LT_OQ));
    _mm_storeu_ps(texture + x, _mm256_cvtpd_ps(f));
  }
  return x;
}

}  // namespace quev::core::detail
