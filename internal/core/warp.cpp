// Warp geometry (forward and inverse mapping about the centre), resampling and photometric faults.
#include "core/warp.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "common/cpu.hpp"
#include "common/format.hpp"
#include "common/parallel.hpp"
#include "core/bilinear.hpp"
#include "core/blur.hpp"
#include "core/gaussian_pass.hpp"
#include "core/pixel_round.hpp"
#include "core/row_tasks.hpp"

namespace quev::core {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Rows per batch of the resampling, and columns per piece of a row.
constexpr int64_t kRowBatch = 16;
constexpr int64_t kPiece = 512;
// Below this divisor a point lies beyond the tilt's horizon.
constexpr double kTiltHorizon = 1e-9;

bool BendActive(const WarpParams& p) { return p.BendAmplitude != 0 && p.BendWavelength > 0; }

struct Centre {
  double cx, cy;
};
Centre CentreOf(int64_t w, int64_t h) {
  return {static_cast<double>(w - 1) * 0.5, static_cast<double>(h - 1) * 0.5};
}

struct Tilt {
  double kx, ky;
};
Tilt TiltOf(const WarpParams& p, Centre c) {
  return {p.TiltX != 0 && c.cx > 0 ? p.TiltX / c.cx : 0.0, p.TiltY != 0 && c.cy > 0 ? p.TiltY / c.cy : 0.0};
}

// The inverse mapping with its trigonometry and divisors prepared once for a whole image.
struct Unwarper {
  double c, s, inv, cx, cy, tx, ty, kx, ky, shx, shy, det;
  bool tilt, ok;

  Unwarper(const WarpParams& p, int64_t w, int64_t h) {
    Centre ce = CentreOf(w, h);
    Tilt tl = TiltOf(p, ce);
    double t = Radians(p.ThetaDeg);
    c = std::cos(t);
    s = std::sin(t);
    inv = 1 / p.Scale;
    cx = ce.cx;
    cy = ce.cy;
    tx = p.Tx;
    ty = p.Ty;
    kx = tl.kx;
    ky = tl.ky;
    shx = p.ShearX;
    shy = p.ShearY;
    det = 1 - p.ShearY * p.ShearX;
    tilt = kx != 0 || ky != 0;
    ok = p.Scale != 0 && det != 0;
  }

  // X, Y with any bend already taken off Y.
  UnwarpResult Map(double X, double Y) const {
    if (!ok) return {};
    double u = (X - cx) - tx;
    double v = (Y - cy) - ty;
    if (tilt) {
      double m = 1 - (ky * v + kx * u);
      if (m <= kTiltHorizon) return {};
      u = u / m;
      v = v / m;
    }
    double a = (s * v + u * c) * inv;
    double b = (c * v + (-s) * u) * inv;
    return {(a - shx * b) / det + cx, (b - shy * a) / det + cy, true};
  }
};

// Source coordinates of one output row. u[x] is the column's (x - cx) - Tx and yrow[x] the
// row's y less the column's bend; each case is plain arithmetic over the row, so it vectorises.
// A point beyond the tilt horizon gets the source column -1, which lies outside.
QUEV_HOT_LOOP
void SourceRow(const Unwarper& uw, const double* __restrict u, const double* __restrict yrow, double yconst,
               int64_t w, double* __restrict sx, double* __restrict sy) {
  const double c = uw.c, s = uw.s, inv = uw.inv, cx = uw.cx, cy = uw.cy, ty = uw.ty;
  const double shx = uw.shx, shy = uw.shy, det = uw.det, kx = uw.kx, ky = uw.ky;
  const double vconst = (yconst - cy) - ty;
  if (uw.tilt) {
    for (int64_t x = 0; x < w; ++x) {
      double v0 = yrow ? (yrow[x] - cy) - ty : vconst;
      double m = 1 - (ky * v0 + kx * u[x]);
      double uu = u[x] / m, v = v0 / m;
      double a = (s * v + uu * c) * inv;
      double b = (c * v + (-s) * uu) * inv;
      double px = (a - shx * b) / det + cx;
      sx[x] = m > kTiltHorizon ? px : -1.0;
      sy[x] = (b - shy * a) / det + cy;
    }
  } else if (det != 1) {
    for (int64_t x = 0; x < w; ++x) {
      double v = yrow ? (yrow[x] - cy) - ty : vconst;
      double a = (s * v + u[x] * c) * inv;
      double b = (c * v + (-s) * u[x]) * inv;
      sx[x] = (a - shx * b) / det + cx;
      sy[x] = (b - shy * a) / det + cy;
    }
  } else {
    // Dividing by a determinant of exactly 1 changes nothing.
    for (int64_t x = 0; x < w; ++x) {
      double v = yrow ? (yrow[x] - cy) - ty : vconst;
      double a = (s * v + u[x] * c) * inv;
      double b = (c * v + (-s) * u[x]) * inv;
      sx[x] = (a - shx * b) + cx;
      sy[x] = (b - shy * a) + cy;
    }
  }
}

// One bilinear sample, gain with gradient, offset and rounding: the baseline of the row kernel.
inline uint8_t SamplePixel(const uint8_t* data, int64_t w, int64_t h, double maxx, double maxy, double px, double py,
                           double factor, double gain, double offset) {
  double value = 0;
  // Comparisons fail for NaN, so a non-finite coordinate counts as outside. Inside, the
  // coordinates are non-negative and truncation is floor.
  if (px >= 0 && py >= 0 && px <= maxx && py <= maxy) value = detail::BilinearInside(data, w, h, px, py);
  return detail::RoundByte((value * gain) * factor + offset);
}

// Two adjacent pixels, the left one in the low byte.
inline int32_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// n pixels of a row from the given source points; factor and out start at the first of them.
void SampleRowScalar(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
                     double offset, uint8_t* out, int64_t begin, int64_t n) {
  const double maxx = static_cast<double>(img.Width - 1), maxy = static_cast<double>(img.Height - 1);
  for (int64_t x = begin; x < n; ++x)
    out[x] = SamplePixel(img.Data.data(), img.Width, img.Height, maxx, maxy, sx[x], sy[x], factor[x], gain, offset);
}

// The AVX2 kernel works on four pixels at a time with the same IEEE operations in the same
// order as SamplePixel, so the bytes are identical. Outside points read pixel 0 and are masked
// to 0 afterwards. Indices are 32-bit: the caller checks the image size.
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
  const __m128i vw = _mm_set1_epi32(static_cast<int32_t>(k.w));
  const __m128i dy = _mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int32_t>(k.h)),
                                                   _mm_add_epi32(y0, _mm_set1_epi32(1))), vw);
  q.i00 = _mm_add_epi32(_mm_mullo_epi32(y0, vw), x0);
  // Each row pair comes from a 16-bit read at the left pixel. At the last column fx is
  // exactly 0 and in the last row fy is exactly 0 (the coordinate equals the edge), so the
  // neighbour read there, whatever it holds, adds exactly zero.
  q.i01 = _mm_add_epi32(q.i00, dy);
  q.fx = _mm256_sub_pd(px, _mm256_cvtepi32_pd(x0));
  q.fy = _mm256_sub_pd(py, _mm256_cvtepi32_pd(y0));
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

// The pairs of one row for four lanes: one load and a shuffle when the lanes lie within 15
// bytes of base (the common case for small rotations), else four scalar reads.
QUEV_AVX2 __m128i RowPairs(const Kernel& k, __m128i idx, int32_t base) {
  const __m128i rel = _mm_sub_epi32(idx, _mm_set1_epi32(base));
  if (base >= 0 && base <= k.lastLoad && Near(rel))
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.data + base)), PairControl(rel));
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
  // An image of one pixel has no pair to read.
  if (w * h >= 2) {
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

// plain: no gain, gradient or offset. Multiplying by 1 and adding 0 change no value that
// reaches the rounding, so such a warp skips them.
void SampleRow(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
               double offset, bool plain, uint8_t* out, int64_t n) {
  if (common::UseAvx2()) {
    SampleRowAvx2(img, sx, sy, factor, gain, offset, plain, out, n);
  } else {
    SampleRowScalar(img, sx, sy, factor, gain, offset, out, 0, n);
  }
}

}  // namespace

bool WarpParams::GeometryIdentity() const {
  return Tx == 0 && Ty == 0 && ThetaDeg == 0 && ShearX == 0 && ShearY == 0 && TiltX == 0 && TiltY == 0 &&
         (Scale == 1 || Scale == 0) && (BendAmplitude == 0 || !(BendWavelength > 0));
}

WarpParams WarpParams::Geometry() const {
  WarpParams g;
  g.Tx = Tx;
  g.Ty = Ty;
  g.ThetaDeg = ThetaDeg;
  g.Scale = Scale == 0 ? 1 : Scale;
  g.ShearX = ShearX;
  g.ShearY = ShearY;
  g.TiltX = TiltX;
  g.TiltY = TiltY;
  if (BendActive(*this)) {
    g.BendAmplitude = BendAmplitude;
    g.BendWavelength = BendWavelength;
  }
  return g;
}

Point WarpPoint(const WarpParams& p, int64_t width, int64_t height, double x, double y) {
  Centre ce = CentreOf(width, height);
  Tilt tl = TiltOf(p, ce);
  double t = Radians(p.ThetaDeg);
  double c = std::cos(t), s = std::sin(t);
  double dx = x - ce.cx, dy = y - ce.cy;
  double u = dx + p.ShearX * dy;
  double v = dy + p.ShearY * dx;
  double rx = (c * u - s * v) * p.Scale;
  double ry = (s * u + c * v) * p.Scale;
  if (tl.kx != 0 || tl.ky != 0) {
    double m = (1 + tl.kx * rx) + tl.ky * ry;
    rx = rx / m;
    ry = ry / m;
  }
  double X = (ce.cx + rx) + p.Tx;
  double Y = (ry + ce.cy) + p.Ty;
  if (BendActive(p)) Y = Y + std::sin(X * kTwoPi / p.BendWavelength) * p.BendAmplitude;
  return {X, Y};
}

UnwarpResult UnwarpPoint(const WarpParams& p, int64_t width, int64_t height, double x, double y) {
  if (BendActive(p)) y = y - std::sin(x * kTwoPi / p.BendWavelength) * p.BendAmplitude;
  return Unwarper(p, width, height).Map(x, y);
}

double warpSample(const GrayImage& image, const WarpParams& p, int64_t x, int64_t y, int64_t width, int64_t height,
                  double cx) {
  UnwarpResult r = UnwarpPoint(p, width, height, static_cast<double>(x), static_cast<double>(y));
  double value = 0;
  if (r.Valid) {
    auto [v, inside] = SampleBilinear(image, r.X, r.Y);
    if (inside) value = v;
  }
  double factor = cx != 0 ? 1 + ((static_cast<double>(x) - cx) / cx) * p.Gradient : 1;
  return (value * p.Gain) * factor + p.Offset;
}

GrayImage ApplyWarp(const GrayImage& image, const WarpParams& p, uint32_t noiseSeed) {
  const int64_t w = std::max<int64_t>(image.Width, 0), h = std::max<int64_t>(image.Height, 0);
  GrayImage out(w, h);
  if (w == 0 || h == 0 || image.Data.size() != static_cast<size_t>(w * h)) return out;
  const Unwarper uw(p, w, h);
  const double cx = uw.cx;

  // The bend and the gradient depend on the column only: the same values the per-pixel
  // formulas give, computed once per column.
  std::vector<double> bend;
  if (BendActive(p)) {
    bend.resize(static_cast<size_t>(w));
    for (int64_t x = 0; x < w; ++x) bend[x] = std::sin(static_cast<double>(x) * kTwoPi / p.BendWavelength) * p.BendAmplitude;
  }
  std::vector<double> factor(static_cast<size_t>(w));
  for (int64_t x = 0; x < w; ++x) factor[x] = cx != 0 ? 1 + ((static_cast<double>(x) - cx) / cx) * p.Gradient : 1;

  // Occlusion windows, clipped once; a later one overwrites an earlier one.
  struct Window {
    int64_t x0, x1, y0, y1;
    uint8_t value;
  };
  std::vector<Window> windows;
  for (const Occlusion& o : p.Occlusions) {
    auto clip = [](double v, int64_t hi) {
      if (std::isnan(v)) return int64_t{0};
      return static_cast<int64_t>(std::clamp(v, 0.0, static_cast<double>(hi)));
    };
    Window win{clip(std::floor(o.X), w), clip(std::ceil(o.X + o.W), w), clip(std::floor(o.Y), h),
               clip(std::ceil(o.Y + o.H), h), ClampByte(o.Value)};
    if (win.x0 < win.x1 && win.y0 < win.y1) windows.push_back(win);
  }

  const bool plain = p.Gain == 1 && p.Offset == 0 && p.Gradient == 0;
  if (uw.ok && w * h < (int64_t{1} << 31)) {
    std::vector<double> ucol(static_cast<size_t>(w));
    for (int64_t x = 0; x < w; ++x) ucol[x] = (static_cast<double>(x) - uw.cx) - uw.tx;
    detail::RowBatches(h, kRowBatch, [&](int64_t y0, int64_t y1) {
      // Source points are made and used in short pieces of a row so they stay in cache.
      double sx[kPiece], sy[kPiece], yrow[kPiece];
      for (int64_t y = y0; y < y1; ++y) {
        const double fy = static_cast<double>(y);
        for (int64_t x0 = 0; x0 < w; x0 += kPiece) {
          const int64_t n = std::min(kPiece, w - x0);
          if (!bend.empty())
            for (int64_t k = 0; k < n; ++k) yrow[k] = fy - bend[x0 + k];
          SourceRow(uw, ucol.data() + x0, bend.empty() ? nullptr : yrow, fy, n, sx, sy);
          SampleRow(image, sx, sy, factor.data() + x0, p.Gain, p.Offset, plain, out.Data.data() + y * w + x0, n);
        }
      }
    });
  } else if (uw.ok) {
    // Beyond 32-bit indices: the plain per-pixel definition.
    common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
      for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = 0; x < w; ++x) out.Data[y * w + x] = ClampByte(warpSample(image, p, x, y, w, h, cx));
    });
  } else {
    // Every source point is invalid: each pixel is the offset after gain and gradient of 0.
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) out.Data[y * w + x] = ClampByte((0 * p.Gain) * factor[x] + p.Offset);
  }
  for (const Window& win : windows)
    for (int64_t y = win.y0; y < win.y1; ++y)
      std::fill(out.Data.begin() + y * w + win.x0, out.Data.begin() + y * w + win.x1, win.value);

  if (p.BlurSigma > 0) out = GaussianBlur(out, p.BlurSigma);
  if (p.NoiseSigma > 0) {
    const double sigma = p.NoiseSigma;
    uint8_t* px = out.Data.data();
    detail::GaussianPass(noiseSeed, out.Data.size(), [&](size_t begin, size_t end, const double* g) {
      for (size_t i = begin; i < end; ++i) px[i] = detail::RoundByte(g[i - begin] * sigma + px[i]);
    });
  }
  return out;
}

Similarity WarpToSimilarity(const WarpParams& p, int64_t width, int64_t height) {
  Centre ce = CentreOf(width, height);
  double t = Radians(p.ThetaDeg);
  double c = std::cos(t), s = std::sin(t);
  return Similarity{(p.Tx + ce.cx) - (c * ce.cx - s * ce.cy) * p.Scale,
                    (p.Ty + ce.cy) - (s * ce.cx + c * ce.cy) * p.Scale, p.ThetaDeg, p.Scale};
}

common::Status ValidateCaptureWarp(const WarpParams& p) {
  using common::FormatReal;
  const std::pair<const char*, double> fields[] = {
      {"tx", p.Tx},         {"ty", p.Ty},         {"theta", p.ThetaDeg},          {"scale", p.Scale},
      {"shearX", p.ShearX}, {"shearY", p.ShearY}, {"tiltX", p.TiltX},             {"tiltY", p.TiltY},
      {"bendAmplitude", p.BendAmplitude},         {"bendWavelength", p.BendWavelength},
  };
  for (const auto& [name, v] : fields) {
    if (!std::isfinite(v)) return common::Fail(common::Errorf("warp {} is not a finite number", name));
  }
  if (std::fabs(p.Tx) > kWarpMaxOffset || std::fabs(p.Ty) > kWarpMaxOffset) {
    return common::Fail(common::Errorf("warp offset ({}, {}) is outside ±{} px", FormatReal(p.Tx), FormatReal(p.Ty),
                                       FormatReal(kWarpMaxOffset)));
  }
  if (std::fabs(p.ThetaDeg) > kWarpMaxRotation) {
    return common::Fail(common::Errorf("warp rotation {} is outside ±{} degrees", FormatReal(p.ThetaDeg),
                                       FormatReal(kWarpMaxRotation)));
  }
  if (p.Scale != 0 && (p.Scale < kWarpMinScale || p.Scale > kWarpMaxScale)) {
    return common::Fail(common::Errorf("warp scale {} is outside {}..{}", FormatReal(p.Scale), FormatReal(kWarpMinScale),
                                       FormatReal(kWarpMaxScale)));
  }
  if (std::fabs(p.ShearX) > kWarpMaxShear || std::fabs(p.ShearY) > kWarpMaxShear) {
    return common::Fail(common::Errorf("warp shear ({}, {}) is outside ±{}", FormatReal(p.ShearX), FormatReal(p.ShearY),
                                       FormatReal(kWarpMaxShear)));
  }
  if (std::fabs(p.TiltX) > kWarpMaxTilt || std::fabs(p.TiltY) > kWarpMaxTilt ||
      std::fabs(p.TiltX) + std::fabs(p.TiltY) >= kWarpMaxTiltSum) {
    return common::Fail(common::Errorf("warp tilt ({}, {}) is outside ±{} each or its absolute sum reaches {}",
                                       FormatReal(p.TiltX), FormatReal(p.TiltY), FormatReal(kWarpMaxTilt),
                                       FormatReal(kWarpMaxTiltSum)));
  }
  if (std::fabs(p.BendAmplitude) > kWarpMaxBend) {
    return common::Fail(common::Errorf("warp bend amplitude {} is outside ±{} px", FormatReal(p.BendAmplitude),
                                       FormatReal(kWarpMaxBend)));
  }
  if (p.BendAmplitude != 0 && p.BendWavelength < kWarpMinBendWavelength) {
    return common::Fail(common::Errorf("warp bend wavelength {} is below {} px", FormatReal(p.BendWavelength),
                                       FormatReal(kWarpMinBendWavelength)));
  }
  return {};
}

}  // namespace quev::core
