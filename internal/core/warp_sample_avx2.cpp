// The AVX2 resampling row of a warp; its bytes equal those of SampleRowScalar.
#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "core/warp_sample.hpp"

namespace quev::core::detail {
namespace {

// Two adjacent pixels, the left one in the low byte.
inline int32_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The AVX2 kernel works on four pixels at a time with the same IEEE operations in the same
// order as SamplePixel, so the bytes are identical; the plain row blends in single precision
// only where that provably rounds the same. Outside points read pixel 0 and are masked to 0
// afterwards. Indices are 32-bit: the caller checks the image size.
struct Kernel {
  const uint8_t* data;
  int64_t w, h;
  double maxx, maxy, gain, offset;
  bool plain;
  int32_t lastLoad;  // the last index a 16-byte load may start at
  int32_t last;      // the image's last pixel
};

// Four source points made into cell indices and weights.
struct Quad {
  __m256d in, fx, fy;
  __m128i x0, y0;    // the cell's column and row
  __m128i i00, i01;  // left pixel of the upper and of the lower row
};

#define QUEV_AVX2 __attribute__((target("avx2"), always_inline)) inline

QUEV_AVX2 Quad MakeQuad(const Kernel& k, const double* sx, const double* sy) {
  const __m256d zero = _mm256_setzero_pd();
  __m256d px = _mm256_loadu_pd(sx), py = _mm256_loadu_pd(sy);
  Quad q;
  q.in = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(px, zero, _CMP_GE_OQ), _mm256_cmp_pd(py, zero, _CMP_GE_OQ)),
                       _mm256_and_pd(_mm256_cmp_pd(px, _mm256_set1_pd(k.maxx), _CMP_LE_OQ),
                                     _mm256_cmp_pd(py, _mm256_set1_pd(k.maxy), _CMP_LE_OQ)));
  px = _mm256_and_pd(px, q.in);
  py = _mm256_and_pd(py, q.in);
  const __m128i x0 = _mm256_cvttpd_epi32(px), y0 = _mm256_cvttpd_epi32(py);
  q.x0 = x0;
  q.y0 = y0;
  const __m128i vw = _mm_set1_epi32(static_cast<int32_t>(k.w));
  const __m128i dy = _mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int32_t>(k.h)),
                                                   _mm_add_epi32(y0, _mm_set1_epi32(1))), vw);
  q.i00 = _mm_add_epi32(_mm_mullo_epi32(y0, vw), x0);
  // Each row pair comes from a 16-bit read at the left pixel. At the last column fx is
  // exactly 0 and in the last row fy is exactly 0 (the coordinate equals the edge), so the
  // neighbour read there, whatever it holds, adds exactly zero.
  q.i01 = _mm_add_epi32(q.i00, dy);
  // The coordinates are non-negative here, so floor gives the truncated cell, without a
  // conversion back from the integers.
  q.fx = _mm256_sub_pd(px, _mm256_floor_pd(px));
  q.fy = _mm256_sub_pd(py, _mm256_floor_pd(py));
  return q;
}

// The image's very last pixel has no right neighbour in memory: such a quad is done by SamplePixel.
QUEV_AVX2 bool NeedsScalar(const Kernel& k, const Quad& q) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(q.i01, _mm_set1_epi32(k.last))) != 0;
}

// Control for a byte shuffle that puts the pair at offset rel (0..14) of a 16-byte load into
// the low two bytes of each 32-bit lane.
QUEV_AVX2 __m128i PairControl(__m128i rel) {
  // rel | (rel + 1) << 8, and 0x80 (zero) in the upper two bytes; rel is at most 14.
  return _mm_add_epi32(_mm_or_si128(rel, _mm_slli_epi32(rel, 8)), _mm_set1_epi32(static_cast<int32_t>(0x80800100u)));
}

QUEV_AVX2 bool Near(__m128i rel) {
  return _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(rel, _mm_set1_epi32(14)),
                                        _mm_cmpgt_epi32(_mm_setzero_si128(), rel))) == 0;
}

// Lanes whose pair lies within a 16-byte load at offset 0.
QUEV_AVX2 __m128i Within(__m128i rel) {
  return _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi32(rel, _mm_set1_epi32(14)), _mm_cmpgt_epi32(_mm_setzero_si128(), rel)),
                          _mm_set1_epi32(-1));
}

// The pairs of one row for four lanes: one load and a shuffle when the lanes lie within 15
// bytes of base (the common case for small rotations), else four scalar reads.
QUEV_AVX2 __m128i RowPairs(const Kernel& k, __m128i idx, int32_t base) {
  const __m128i rel = _mm_sub_epi32(idx, _mm_set1_epi32(base));
  if (base >= 0 && base <= k.lastLoad && Near(rel))
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.data + base)), PairControl(rel));
  // Lanes on two rows (a bend or a rotation crossing a row): those near the first lane's pair
  // come from one load, the others from a load around the last lane's pair.
  const int32_t top = _mm_extract_epi32(idx, 3) - 7;
  const __m128i relTop = _mm_sub_epi32(idx, _mm_set1_epi32(top));
  const __m128i fromBase = Within(rel), fromTop = Within(relTop);
  if (base >= 0 && top >= 0 && base <= k.lastLoad && top <= k.lastLoad &&
      _mm_movemask_epi8(_mm_or_si128(fromBase, fromTop)) == 0xFFFF) {
    // A lane's control is only used from the load it is near to.
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.data + base)), PairControl(rel));
    const __m128i b =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.data + top)), PairControl(relTop));
    return _mm_blendv_epi8(b, a, fromBase);
  }
  alignas(16) int32_t o[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(o), idx);
  return _mm_setr_epi32(Load16(k.data + o[0]), Load16(k.data + o[1]), Load16(k.data + o[2]), Load16(k.data + o[3]));
}

// Bilinear blend of the pairs, gain with gradient, offset and rounding: four bytes in a lane.
QUEV_AVX2 __m128i Blend(const Kernel& k, const Quad& q, __m128i r0, __m128i r1, const double* factor) {
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  const __m256d a00 = _mm256_cvtepi32_pd(_mm_and_si128(r0, byteMask));
  const __m256d a10 = _mm256_cvtepi32_pd(_mm_srli_epi32(r0, 8));
  const __m256d a01 = _mm256_cvtepi32_pd(_mm_and_si128(r1, byteMask));
  const __m256d a11 = _mm256_cvtepi32_pd(_mm_srli_epi32(r1, 8));
  const __m256d value = _mm256_and_pd(detail::Bilinear4(a00, a10, a01, a11, q.fx, q.fy), q.in);
  // A bilinear blend of bytes lies in 0..255 (to within one unit in the last place), so
  // RoundByte needs neither its clamps nor its finiteness test.
  if (k.plain) return detail::RoundUnit4(value);
  const __m256d half = _mm256_set1_pd(0.5);
  __m256d t;
  {
    const __m256d v = _mm256_add_pd(
        _mm256_mul_pd(_mm256_mul_pd(value, _mm256_set1_pd(k.gain)), _mm256_loadu_pd(factor)), _mm256_set1_pd(k.offset));
    // RoundByte: max and min return their second operand for NaN, so NaN becomes 0.
    t = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(v, half), _mm256_setzero_pd()), _mm256_set1_pd(255));
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    t = _mm256_and_pd(t, _mm256_cmp_pd(_mm256_and_pd(v, absMask), _mm256_set1_pd(DBL_MAX), _CMP_LE_OQ));
  }
  return _mm256_cvttpd_epi32(t);
}

// The plain row (gain 1, no gradient, offset 0) in two stages over pieces of a row: first
// every point's cell and fractions, then the pairs and the blend eight lanes at a time. The
// stages are short, independent steps, so the processor overlaps many of them.
constexpr int64_t kCells = 256;
// Lanes ahead whose source rows are fetched early.
constexpr int64_t kAhead = 64;

struct Cells {
  alignas(32) int32_t x0[kCells];
  alignas(32) int32_t y0[kCells];
  alignas(32) int32_t in[kCells];  // all ones for a point inside the image
  alignas(32) float fx[kCells];
  alignas(32) float fy[kCells];
};

// Cells of n points (a multiple of four); outside points get the cell (0, 0) and fractions 0.
QUEV_AVX2 void MakeCells(const Kernel& k, const double* sx, const double* sy, int64_t n, Cells& c) {
  const __m256i lanes = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  for (int64_t j = 0; j < n; j += 4) {
    const Quad q = MakeQuad(k, sx + j, sy + j);
    _mm_store_si128(reinterpret_cast<__m128i*>(c.x0 + j), q.x0);
    _mm_store_si128(reinterpret_cast<__m128i*>(c.y0 + j), q.y0);
    _mm_store_si128(reinterpret_cast<__m128i*>(c.in + j),
                    _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(q.in), lanes)));
    _mm_store_ps(c.fx + j, _mm256_cvtpd_ps(q.fx));
    _mm_store_ps(c.fy + j, _mm256_cvtpd_ps(q.fy));
  }
}

// Lanes inside 0..hi (unsigned: a negative value is above it).
QUEV_AVX2 __m256i Within8(__m256i v, int32_t hi) {
  return _mm256_cmpeq_epi32(_mm256_min_epu32(v, _mm256_set1_epi32(hi)), v);
}

// A 16-byte load put in both halves of a register, so one in-lane shuffle serves eight lanes.
QUEV_AVX2 __m256i LoadBoth(const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Upper and lower pairs of eight lanes whose cells lie within 15 columns of the first lane's
// and on two neighbouring rows: three loads, one per source row, each lane's upper pair from
// the first or second of them and its lower pair from the one below. False when the lanes do
// not fit, or the rows would reach past the image.
QUEV_AVX2 bool Pairs8(const Kernel& k, const Cells& c, int64_t j, __m256i& r0, __m256i& r1) {
  const int32_t xb = c.x0[j], yb = std::min(c.y0[j], c.y0[j + 7]);
  if (yb + 2 >= k.h) return false;
  const int32_t w = static_cast<int32_t>(k.w), base = yb * w + xb;
  if (base + 2 * w > k.lastLoad) return false;
  const __m256i rel =
      _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(c.x0 + j)), _mm256_set1_epi32(xb));
  const __m256i dy =
      _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(c.y0 + j)), _mm256_set1_epi32(yb));
  if (_mm256_movemask_epi8(_mm256_and_si256(Within8(rel, 14), Within8(dy, 1))) != -1) return false;
  // rel | (rel + 1) << 8, and 0x80 (zero) in the upper two bytes: each lane's pair.
  const __m256i ctl = _mm256_add_epi32(_mm256_or_si256(rel, _mm256_slli_epi32(rel, 8)),
                                       _mm256_set1_epi32(static_cast<int32_t>(0x80800100u)));
  const __m256i below = _mm256_cmpeq_epi32(dy, _mm256_set1_epi32(1));
  const __m256i p0 = _mm256_shuffle_epi8(LoadBoth(k.data + base), ctl);
  const __m256i p1 = _mm256_shuffle_epi8(LoadBoth(k.data + base + w), ctl);
  const __m256i p2 = _mm256_shuffle_epi8(LoadBoth(k.data + base + 2 * w), ctl);
  r0 = _mm256_blendv_epi8(p0, p1, below);
  r1 = _mm256_blendv_epi8(p1, p2, below);
  return true;
}

// Where the single-precision blend may stand in for the double one: once v + 0.5 lies at least
// this far from a whole number, both round the same way. The single-precision blend of bytes
// differs from the double one by less than 1.1e-4 (each fraction rounded by at most 2^-25,
// each of the eight rounded operations, the added half among them, by at most 2^-17 on values
// below 256, the differences of bytes exact), nine times below this.
constexpr float kSingleMargin = 1.0f / 1024;

// The bilinear blend of eight lanes in single precision, rounded, as bytes in the low eight;
// false when a lane lies near a rounding step and the double blend has to decide.
QUEV_AVX2 bool BlendSingle(const Cells& c, int64_t j, __m256i r0, __m256i r1, __m128i& packed) {
  // Lanes outside blend zeros, so their value is exactly 0.
  const __m256i in = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.in + j));
  r0 = _mm256_and_si256(r0, in);
  r1 = _mm256_and_si256(r1, in);
  const __m256i byteMask = _mm256_set1_epi32(0xFF);
  const __m256 a00 = _mm256_cvtepi32_ps(_mm256_and_si256(r0, byteMask));
  const __m256 a10 = _mm256_cvtepi32_ps(_mm256_srli_epi32(r0, 8));
  const __m256 a01 = _mm256_cvtepi32_ps(_mm256_and_si256(r1, byteMask));
  const __m256 a11 = _mm256_cvtepi32_ps(_mm256_srli_epi32(r1, 8));
  const __m256 fx = _mm256_load_ps(c.fx + j), fy = _mm256_load_ps(c.fy + j);
  const __m256 top = _mm256_add_ps(a00, _mm256_mul_ps(_mm256_sub_ps(a10, a00), fx));
  const __m256 bottom = _mm256_add_ps(a01, _mm256_mul_ps(_mm256_sub_ps(a11, a01), fx));
  const __m256 t =
      _mm256_add_ps(_mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), fy)), _mm256_set1_ps(0.5f));
  const __m256 whole = _mm256_floor_ps(t);
  const __m256 frac = _mm256_sub_ps(t, whole);
  const __m256 near = _mm256_or_ps(_mm256_cmp_ps(frac, _mm256_set1_ps(kSingleMargin), _CMP_LT_OQ),
                                   _mm256_cmp_ps(frac, _mm256_set1_ps(1 - kSingleMargin), _CMP_GT_OQ));
  if (_mm256_movemask_ps(near) != 0) return false;
  const __m256i bytes = _mm256_cvttps_epi32(whole);
  packed = _mm_packus_epi16(_mm_packus_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)),
                            _mm_setzero_si128());
  return true;
}

// Eight pixels of the plain row the general way: pairs lane by lane where needed, the double
// blend, and the plain pixel code beside the image's very last pixel.
QUEV_AVX2 void General8(const Kernel& k, const double* sx, const double* sy, const __m256i* given0,
                        const __m256i* given1, uint8_t* out) {
  const Quad a = MakeQuad(k, sx, sy), b = MakeQuad(k, sx + 4, sy + 4);
  __m128i ra0, ra1, rb0, rb1;
  if (given0 != nullptr) {
    ra0 = _mm256_castsi256_si128(*given0);
    rb0 = _mm256_extracti128_si256(*given0, 1);
    ra1 = _mm256_castsi256_si128(*given1);
    rb1 = _mm256_extracti128_si256(*given1, 1);
  } else if (NeedsScalar(k, a) || NeedsScalar(k, b)) {
    for (int j = 0; j < 8; ++j) out[j] = SamplePixel(k.data, k.w, k.h, k.maxx, k.maxy, sx[j], sy[j], 1, 1, 0);
    return;
  } else {
    ra0 = RowPairs(k, a.i00, _mm_cvtsi128_si32(a.i00));
    ra1 = RowPairs(k, a.i01, _mm_cvtsi128_si32(a.i01));
    rb0 = RowPairs(k, b.i00, _mm_cvtsi128_si32(b.i00));
    rb1 = RowPairs(k, b.i01, _mm_cvtsi128_si32(b.i01));
  }
  const __m128i bytesA = Blend(k, a, ra0, ra1, nullptr), bytesB = Blend(k, b, rb0, rb1, nullptr);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm_packus_epi16(_mm_packus_epi32(bytesA, bytesB), _mm_setzero_si128()));
}

// The plain row from 0 to a multiple of eight; returns where it stopped.
QUEV_AVX2 int64_t PlainRow(const Kernel& k, const double* sx, const double* sy, uint8_t* out, int64_t n) {
  Cells c;
  int64_t x = 0;
  for (; x + 8 <= n;) {
    const int64_t m = std::min(kCells, (n - x) / 8 * 8);
    MakeCells(k, sx + x, sy + x, m, c);
    for (int64_t j = 0; j < m; j += 8) {
      // A bend or tilt moves the source rows along the row, which the processor does not
      // foresee: the rows a later step reads are fetched ahead.
      if (j + kAhead < m) {
        const int64_t at = static_cast<int64_t>(c.y0[j + kAhead]) * k.w + c.x0[j + kAhead];
        if (at + 2 * k.w <= k.last) {
          _mm_prefetch(reinterpret_cast<const char*>(k.data + at), _MM_HINT_T0);
          _mm_prefetch(reinterpret_cast<const char*>(k.data + at + k.w), _MM_HINT_T0);
          _mm_prefetch(reinterpret_cast<const char*>(k.data + at + 2 * k.w), _MM_HINT_T0);
        }
      }
      __m256i r0, r1;
      __m128i packed;
      if (!Pairs8(k, c, j, r0, r1)) {
        General8(k, sx + x + j, sy + x + j, nullptr, nullptr, out + x + j);
      } else if (BlendSingle(c, j, r0, r1, packed)) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x + j), packed);
      } else {
        General8(k, sx + x + j, sy + x + j, &r0, &r1, out + x + j);
      }
    }
    x += m;
  }
  return x;
}

}  // namespace

__attribute__((target("avx2")))
void SampleRowAvx2(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
                   double offset, bool plain, uint8_t* out, int64_t n) {
  const int64_t w = img.Width, h = img.Height;
  const Kernel k{img.Data.data(), w, h, static_cast<double>(w - 1), static_cast<double>(h - 1), gain, offset, plain,
                 static_cast<int32_t>(w * h - 16), static_cast<int32_t>(w * h - 1)};
  auto scalar = [&](int64_t from, int64_t to) {
    for (int64_t j = from; j < to; ++j)
      out[j] = SamplePixel(k.data, w, h, k.maxx, k.maxy, sx[j], sy[j], factor[j], gain, offset);
  };
  int64_t x = 0;
  // An image of one pixel has no pair to read; an image below 16 pixels holds no 16-byte load.
  if (plain && w * h >= 16) {
    x = PlainRow(k, sx, sy, out, n);
  } else if (w * h >= 2) {
    // Eight pixels per step: two quads share their loads when all eight lanes of a row lie
    // within 15 bytes of the first, and their bytes are packed and stored together.
    for (; x + 8 <= n; x += 8) {
      const Quad a = MakeQuad(k, sx + x, sy + x), b = MakeQuad(k, sx + x + 4, sy + x + 4);
      if (NeedsScalar(k, a) || NeedsScalar(k, b)) {
        scalar(x, x + 8);
        continue;
      }
      const int32_t base0 = _mm_cvtsi128_si32(a.i00), base1 = _mm_cvtsi128_si32(a.i01);
      __m128i ra0, ra1, rb0, rb1;
      const __m128i relA0 = _mm_sub_epi32(a.i00, _mm_set1_epi32(base0)), relB0 = _mm_sub_epi32(b.i00, _mm_set1_epi32(base0));
      const __m128i relA1 = _mm_sub_epi32(a.i01, _mm_set1_epi32(base1)), relB1 = _mm_sub_epi32(b.i01, _mm_set1_epi32(base1));
      const __m128i hi = _mm_max_epi32(_mm_max_epi32(relA0, relB0), _mm_max_epi32(relA1, relB1));
      const __m128i lo = _mm_min_epi32(_mm_min_epi32(relA0, relB0), _mm_min_epi32(relA1, relB1));
      if (base0 <= k.lastLoad && base1 <= k.lastLoad && Near(hi) && Near(lo)) {
        const __m128i row0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.data + base0));
        const __m128i row1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.data + base1));
        ra0 = _mm_shuffle_epi8(row0, PairControl(relA0));
        rb0 = _mm_shuffle_epi8(row0, PairControl(relB0));
        ra1 = _mm_shuffle_epi8(row1, PairControl(relA1));
        rb1 = _mm_shuffle_epi8(row1, PairControl(relB1));
      } else {
        ra0 = RowPairs(k, a.i00, base0);
        ra1 = RowPairs(k, a.i01, base1);
        rb0 = RowPairs(k, b.i00, _mm_cvtsi128_si32(b.i00));
        rb1 = RowPairs(k, b.i01, _mm_cvtsi128_si32(b.i01));
      }
      const __m128i bytesA = Blend(k, a, ra0, ra1, factor + x), bytesB = Blend(k, b, rb0, rb1, factor + x + 4);
      const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(bytesA, bytesB), _mm_setzero_si128());
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), packed);
    }
  }
  scalar(x, n);
}


#undef QUEV_AVX2

}  // namespace quev::core::detail
