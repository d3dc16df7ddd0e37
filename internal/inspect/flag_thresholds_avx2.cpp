// The AVX2 tile thresholds: four pixels per step with the plain kernel's operations in its order.
#include <immintrin.h>

#include "inspect/flag_thresholds.hpp"

namespace quev::inspect::detail {

namespace {

#define QUEV_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The low 16 bits of each 32-bit lane, as the plain kernel's narrowing keeps them.
QUEV_AVX2 void store4(int16_t* out, __m128i v) {
  const __m128i low = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, low));
}

// A compare of four doubles as four 32-bit masks.
QUEV_AVX2 __m128i narrowMask(__m256d m) {
  const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(m), even));
}

// aboveByte: max and min return their second operand when one is NaN, as std::max(T, -1) and
// std::min(c, 255) do; ordered compares are false for NaN, as the plain ones.
QUEV_AVX2 __m128i above4(__m256d T) {
  const __m256d c = _mm256_min_pd(_mm256_set1_pd(255.0), _mm256_max_pd(_mm256_set1_pd(-1.0), T));
  const __m128i f = _mm_add_epi32(_mm256_cvttpd_epi32(c), _mm_set1_epi32(1));
  return _mm_andnot_si128(narrowMask(_mm256_cmp_pd(T, _mm256_setzero_pd(), _CMP_LT_OQ)), f);
}

QUEV_AVX2 __m128i below4(__m256d T) {
  const __m256d c = _mm256_min_pd(_mm256_set1_pd(256.0), _mm256_max_pd(_mm256_set1_pd(-1.0), T));
  const __m128i f = _mm256_cvttpd_epi32(c);
  // f - 1, plus one where f < c (the mask is -1 there).
  const __m128i lt = narrowMask(_mm256_cmp_pd(_mm256_cvtepi32_pd(f), c, _CMP_LT_OQ));
  const __m128i r = _mm_sub_epi32(_mm_sub_epi32(f, _mm_set1_epi32(1)), lt);
  return _mm_or_si128(r, narrowMask(_mm256_cmp_pd(T, _mm256_setzero_pd(), _CMP_LE_OQ)));
}

template <bool Smooth, bool Bright, bool Abs, bool Pct>
__attribute__((target("avx2"))) void spanThresholdsAvx2(const Corners& q, const double* __restrict wxs, int64_t k0,
                                                        int64_t k1, double absOff, double pctMul,
                                                        int16_t* __restrict aT, int16_t* __restrict pT) {
  const __m256d a = _mm256_set1_pd(q.a), ba = _mm256_set1_pd(q.b - q.a), c = _mm256_set1_pd(q.c),
                dc = _mm256_set1_pd(q.d - q.c), wy = _mm256_set1_pd(q.wy);
  const __m256d off = _mm256_set1_pd(absOff), mul = _mm256_set1_pd(pctMul);
  int64_t k = k0;
  for (; k + 4 <= k1; k += 4) {
    __m256d t = a;
    if constexpr (Smooth) {
      const __m256d wx = _mm256_loadu_pd(wxs + k);
      const __m256d top = _mm256_add_pd(a, _mm256_mul_pd(ba, wx));
      const __m256d bottom = _mm256_add_pd(c, _mm256_mul_pd(dc, wx));
      t = _mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), wy));
    }
    if constexpr (Abs) store4(aT + k, Bright ? above4(_mm256_add_pd(t, off)) : below4(_mm256_sub_pd(t, off)));
    if constexpr (Pct) store4(pT + k, Bright ? above4(_mm256_mul_pd(t, mul)) : below4(_mm256_mul_pd(t, mul)));
  }
  spanThresholds<Smooth, Bright, Abs, Pct>(q, wxs, k, k1, absOff, pctMul, aT, pT);
}

template <bool S, bool B, bool A, bool P>
struct Avx2Kernel {
  static constexpr ThresholdFn run = &spanThresholdsAvx2<S, B, A, P>;
};

}  // namespace

ThresholdFn pickThresholdsAvx2(bool smooth, bool bright, bool abs, bool pct) {
  return pickKernel<Avx2Kernel>(smooth, bright, abs, pct);
}

}  // namespace quev::inspect::detail
