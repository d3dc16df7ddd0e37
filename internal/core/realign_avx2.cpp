// The AVX2 span of the realign resampling, eight columns at a time.
#include <immintrin.h>

#include "core/bilinear.hpp"
#include "core/realign_span.hpp"

namespace quev::core::detail {
namespace {

struct Lanes4 {
  __m256d sx, sy, fx, fy;
  __m128i x0, y0;
};

__attribute__((target("avx2"))) inline Lanes4 Positions(__m256d fc, __m256d vs, __m256d vc, __m256d vsn, __m256d vrs,
                                                         __m256d vrc, __m256d vtx, __m256d vty) {
  Lanes4 l;
  l.sx = _mm256_add_pd(_mm256_mul_pd(vs, _mm256_sub_pd(_mm256_mul_pd(fc, vc), vrs)), vtx);
  l.sy = _mm256_add_pd(_mm256_mul_pd(vs, _mm256_add_pd(_mm256_mul_pd(fc, vsn), vrc)), vty);
  l.x0 = _mm256_cvttpd_epi32(l.sx);
  l.y0 = _mm256_cvttpd_epi32(l.sy);
  l.fx = _mm256_sub_pd(l.sx, _mm256_cvtepi32_pd(l.x0));
  l.fy = _mm256_sub_pd(l.sy, _mm256_cvtepi32_pd(l.y0));
  return l;
}

// Bilinear blend of four pixels from their corner values (as 32-bit integers), rounded: four
// results in the low 32-bit lanes.
__attribute__((target("avx2"))) inline __m128i Blend(const Lanes4& l, __m128i a, __m128i b, __m128i d, __m128i e) {
  return detail::RoundUnit4(detail::Bilinear4(_mm256_cvtepi32_pd(a), _mm256_cvtepi32_pd(b), _mm256_cvtepi32_pd(d),
                                               _mm256_cvtepi32_pd(e), l.fx, l.fy));
}

__attribute__((target("avx2"))) inline __m128i Gathered(const Lanes4& l, const uint8_t* src, int64_t W) {
  const __m128i low = _mm_set1_epi32(0xff);
  const __m128i idx = _mm_add_epi32(_mm_mullo_epi32(l.y0, _mm_set1_epi32(static_cast<int32_t>(W))), l.x0);
  const __m128i g0 = _mm_i32gather_epi32(reinterpret_cast<const int*>(src), idx, 1);
  const __m128i g1 = _mm_i32gather_epi32(reinterpret_cast<const int*>(src + W), idx, 1);
  return Blend(l, _mm_and_si128(g0, low), _mm_and_si128(_mm_srli_epi32(g0, 8), low), _mm_and_si128(g1, low),
               _mm_and_si128(_mm_srli_epi32(g1, 8), low));
}

}  // namespace

__attribute__((target("avx2"))) int64_t RealignSpanAvx2(const uint8_t* src, int64_t W, int64_t total, double s,
                                                         double c, double sn, double rs, double rc, double tx,
                                                         double ty, int64_t ca, int64_t cb, uint8_t* dst) {
  const __m256d vs = _mm256_set1_pd(s), vc = _mm256_set1_pd(c), vsn = _mm256_set1_pd(sn);
  const __m256d vrs = _mm256_set1_pd(rs), vrc = _mm256_set1_pd(rc), vtx = _mm256_set1_pd(tx),
                vty = _mm256_set1_pd(ty), lanes = _mm256_set_pd(3, 2, 1, 0), four = _mm256_set1_pd(4);
  const __m256i steps = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  int64_t col = ca;
  for (; col + 8 <= cb; col += 8) {
    const __m256d fc = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(col)), lanes);
    const Lanes4 lo = Positions(fc, vs, vc, vsn, vrs, vrc, vtx, vty);
    const Lanes4 hi = Positions(_mm256_add_pd(fc, four), vs, vc, vsn, vrs, vrc, vtx, vty);
    const __m256i x0 = _mm256_set_m128i(hi.x0, lo.x0), y0 = _mm256_set_m128i(hi.y0, lo.y0);
    const int64_t i0 = static_cast<int64_t>(_mm_cvtsi128_si32(lo.y0)) * W + _mm_cvtsi128_si32(lo.x0);
    // Mostly the eight sources are neighbours in one row: plain loads replace the gathers.
    const __m256i next = _mm256_add_epi32(_mm256_broadcastd_epi32(lo.x0), steps);
    const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(x0, next),
                                          _mm256_cmpeq_epi32(y0, _mm256_broadcastd_epi32(lo.y0)));
    __m128i vlo, vhi;
    if (_mm256_movemask_epi8(same) == -1 && i0 + W + 16 <= total) {
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i0));
      const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i0 + W));
      vlo = Blend(lo, _mm_cvtepu8_epi32(r0), _mm_cvtepu8_epi32(_mm_srli_si128(r0, 1)), _mm_cvtepu8_epi32(r1),
                  _mm_cvtepu8_epi32(_mm_srli_si128(r1, 1)));
      vhi = Blend(hi, _mm_cvtepu8_epi32(_mm_srli_si128(r0, 4)), _mm_cvtepu8_epi32(_mm_srli_si128(r0, 5)),
                  _mm_cvtepu8_epi32(_mm_srli_si128(r1, 4)), _mm_cvtepu8_epi32(_mm_srli_si128(r1, 5)));
    } else {
      vlo = Gathered(lo, src, W);
      vhi = Gathered(hi, src, W);
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(vlo, vhi), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + col), bytes);
  }
  return col;
}

}  // namespace quev::core::detail
