// Warp geometry (forward and inverse mapping about the centre), resampling and photometric faults.
#include "core/warp.hpp"

#include <algorithm>
#include <cmath>

#include "common/format.hpp"
#include "common/parallel.hpp"
#include "core/blur.hpp"
#include "core/gaussian_pass.hpp"
#include "core/hot_loop.hpp"
#include "core/pixel_round.hpp"
#include "core/warp_sample.hpp"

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

// Source coordinates of one output row at y. u[x] is the column's (x - cx) - Tx and bend[x] the
// column's bend, taken off y; each case is plain arithmetic over the row, so it vectorises.
// A point beyond the tilt horizon gets the source column -1, which lies outside. Dividing by a
// determinant of exactly 1 changes nothing, so without shear no loop divides by it. Bent: whether
// bend is given, as a template argument so no loop holds a branch.
template <bool Bent>
QUEV_HOT_BODY void SourceRowOf(const Unwarper& uw, const double* __restrict u, const double* __restrict bend,
                               double y, int64_t w, double* __restrict sx, double* __restrict sy) {
  const double c = uw.c, s = uw.s, inv = uw.inv, cx = uw.cx, cy = uw.cy, ty = uw.ty;
  const double shx = uw.shx, shy = uw.shy, det = uw.det, kx = uw.kx, ky = uw.ky;
  const double vconst = (y - cy) - ty;
  auto v0 = [&](int64_t x) {
    if constexpr (Bent) {
      return ((y - bend[x]) - cy) - ty;
    } else {
      return vconst;
    }
  };
  if (uw.tilt && det != 1) {
    for (int64_t x = 0; x < w; ++x) {
      double m = 1 - (ky * v0(x) + kx * u[x]);
      double uu = u[x] / m, v = v0(x) / m;
      double a = (s * v + uu * c) * inv;
      double b = (c * v + (-s) * uu) * inv;
      double px = (a - shx * b) / det + cx;
      sx[x] = m > kTiltHorizon ? px : -1.0;
      sy[x] = (b - shy * a) / det + cy;
    }
  } else if (uw.tilt) {
    for (int64_t x = 0; x < w; ++x) {
      double m = 1 - (ky * v0(x) + kx * u[x]);
      double uu = u[x] / m, v = v0(x) / m;
      double a = (s * v + uu * c) * inv;
      double b = (c * v + (-s) * uu) * inv;
      double px = (a - shx * b) + cx;
      sx[x] = m > kTiltHorizon ? px : -1.0;
      sy[x] = (b - shy * a) + cy;
    }
  } else if (det != 1) {
    for (int64_t x = 0; x < w; ++x) {
      double v = v0(x);
      double a = (s * v + u[x] * c) * inv;
      double b = (c * v + (-s) * u[x]) * inv;
      sx[x] = (a - shx * b) / det + cx;
      sy[x] = (b - shy * a) / det + cy;
    }
  } else {
    for (int64_t x = 0; x < w; ++x) {
      double v = v0(x);
      double a = (s * v + u[x] * c) * inv;
      double b = (c * v + (-s) * u[x]) * inv;
      sx[x] = (a - shx * b) + cx;
      sy[x] = (b - shy * a) + cy;
    }
  }
}

template <bool Bent>
void SourceRowPlain(const Unwarper& uw, const double* u, const double* bend, double y, int64_t w, double* sx,
                    double* sy) {
  SourceRowOf<Bent>(uw, u, bend, y, w, sx, sy);
}

template <bool Bent>
QUEV_HOT_AVX2 void SourceRowAvx2(const Unwarper& uw, const double* u, const double* bend, double y, int64_t w,
                                 double* sx, double* sy) {
  SourceRowOf<Bent>(uw, u, bend, y, w, sx, sy);
}

void SourceRow(const Unwarper& uw, const double* u, const double* bend, double y, int64_t w, double* sx,
               double* sy) {
  const bool avx2 = common::UseAvx2();
  if (bend != nullptr) {
    (avx2 ? SourceRowAvx2<true> : SourceRowPlain<true>)(uw, u, bend, y, w, sx, sy);
  } else {
    (avx2 ? SourceRowAvx2<false> : SourceRowPlain<false>)(uw, u, nullptr, y, w, sx, sy);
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
  if (w == 0 || h == 0 || image.Data.size() != static_cast<size_t>(w * h)) return GrayImage(w, h);
  GrayImage out(w, h, common::kNoFill);  // each branch below writes every pixel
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
    common::ParallelBatches(h, kRowBatch, [&](int64_t y0, int64_t y1) {
      // Source points are made and used in short pieces of a row so they stay in cache.
      double sx[kPiece], sy[kPiece];
      for (int64_t y = y0; y < y1; ++y) {
        const double fy = static_cast<double>(y);
        for (int64_t x0 = 0; x0 < w; x0 += kPiece) {
          const int64_t n = std::min(kPiece, w - x0);
          SourceRow(uw, ucol.data() + x0, bend.empty() ? nullptr : bend.data() + x0, fy, n, sx, sy);
          detail::SampleRow(image, sx, sy, factor.data() + x0, p.Gain, p.Offset, plain, out.Data.data() + y * w + x0, n);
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
