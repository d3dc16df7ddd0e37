// Template-times-image sums over a block of windows, sixteen products per AVX2 step.
#include <immintrin.h>

#include <algorithm>

#include "core/ncc_cross.hpp"

namespace quev::core::detail {
namespace {

// Sum of the eight 32-bit lanes, widened first: each lane fits, their sum need not.
__attribute__((target("avx2"))) int64_t Hsum(__m256i v) {
  const __m256i w = _mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(v)),
                                     _mm256_cvtepi32_epi64(_mm256_extracti128_si256(v, 1)));
  const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
  return _mm_cvtsi128_si64(s) + _mm_extract_epi64(s, 1);
}

}  // namespace

__attribute__((target("avx2"))) void CrossAvx2(const Block16& b, int64_t* out) {
  const int64_t chunks = b.tstride / 16;
  const int64_t rowsPerFlush = std::max<int64_t>(1, kFlushMadds / chunks);
  for (int64_t i = 0; i < b.rows; ++i) {
    int64_t j = 0;
    for (; j < b.cols; j += 4) {
      const int64_t lanes = std::min<int64_t>(4, b.cols - j);
      int64_t total[4] = {0, 0, 0, 0};
      for (int64_t r0 = 0; r0 < b.th; r0 += rowsPerFlush) {
        __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                          _mm256_setzero_si256()};
        const int64_t r1 = std::min(b.th, r0 + rowsPerFlush);
        for (int64_t r = r0; r < r1; ++r) {
          const int16_t* t = b.tpl.data() + r * b.tstride;
          const int16_t* p = b.img.data() + (i + r) * b.istride + j;
          for (int64_t k = 0; k < b.tstride; k += 16) {
            const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k));
            for (int64_t q = 0; q < 4; ++q) {
              const __m256i pv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + q));
              acc[q] = _mm256_add_epi32(acc[q], _mm256_madd_epi16(tv, pv));
            }
          }
        }
        for (int64_t q = 0; q < 4; ++q) total[q] += Hsum(acc[q]);
      }
      for (int64_t q = 0; q < lanes; ++q) out[i * b.cols + j + q] = total[q];
    }
  }
}

}  // namespace quev::core::detail
