#include "core/warp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/parallel.hpp"
#include "core/blur.hpp"
#include "core/gaussian_pass.hpp"
#include "core/noise.hpp"
#include "core/render_fixtures_test.hpp"
#include "core/rng.hpp"

namespace quev::core {
namespace {

using testing::Flat;
using testing::NoiseImage;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

WarpParams Geo(double tx, double ty, double theta, double scale, double shx = 0, double shy = 0, double tiltx = 0,
               double tilty = 0, double bend = 0, double wave = 0) {
  WarpParams p;
  p.Tx = tx;
  p.Ty = ty;
  p.ThetaDeg = theta;
  p.Scale = scale;
  p.ShearX = shx;
  p.ShearY = shy;
  p.TiltX = tiltx;
  p.TiltY = tilty;
  p.BendAmplitude = bend;
  p.BendWavelength = wave;
  return p;
}

TEST(ValidateCaptureWarp, LimitsInOrderWithExactMessages) {
  struct Case {
    WarpParams p;
    const char* want;  // empty: passes
  } cases[] = {
      {Geo(2000, -2000, 0, 1), ""},
      {Geo(2000.5, 0, 0, 1), "warp offset (2000.5, 0) is outside ±2000 px"},
      {Geo(0, -2001, 0, 1), "warp offset (0, -2001) is outside ±2000 px"},
      {Geo(0, 0, 15.5, 1), "warp rotation 15.5 is outside ±15 degrees"},
      {Geo(0, 0, -15, 1), ""},
      {Geo(0, 0, 0, 1.21), "warp scale 1.21 is outside 0.8..1.2"},
      {Geo(0, 0, 0, 0.79), "warp scale 0.79 is outside 0.8..1.2"},
      {Geo(0, 0, 0, 1.2), ""},
      {Geo(0, 0, 0, 0), ""},
      {Geo(0, 0, 0, 1, 0.25, 0), "warp shear (0.25, 0) is outside ±0.2"},
      {Geo(0, 0, 0, 1, 0, 0, 0.45, 0.45), "warp tilt (0.45, 0.45) is outside ±0.5 each or its absolute sum reaches 0.9"},
      {Geo(0, 0, 0, 1, 0, 0, 0.45, 0.44), ""},
      {Geo(0, 0, 0, 1, 0, 0, -0.51, 0), "warp tilt (-0.51, 0) is outside ±0.5 each or its absolute sum reaches 0.9"},
      {Geo(0, 0, 0, 1, 0, 0, 0, 0, 200.5, 100), "warp bend amplitude 200.5 is outside ±200 px"},
      {Geo(0, 0, 0, 1, 0, 0, 0, 0, 10, 0), "warp bend wavelength 0 is below 50 px"},
      {Geo(0, 0, 0, 1, 0, 0, 0, 0, 0, 0), ""},
      {Geo(0, 0, 0, 1, 0, kNaN), "warp shearY is not a finite number"},
      // Non-finite values are reported before any range check, in field order.
      {Geo(5000, 0, 0, 1, 0, 0, 0, 0, 0, std::numeric_limits<double>::infinity()),
       "warp bendWavelength is not a finite number"},
      {Geo(kNaN, kNaN, 0, 1), "warp tx is not a finite number"},
      {Geo(0, 0, kNaN, 1), "warp theta is not a finite number"},
      {Geo(0, 0, 0, -std::numeric_limits<double>::infinity()), "warp scale is not a finite number"},
      {Geo(0, 0, 0, 1, 0, 0, 0, 0, kNaN), "warp bendAmplitude is not a finite number"},
      {Geo(3000, 0, 20, 2), "warp offset (3000, 0) is outside ±2000 px"},
      {Geo(0, 1e6, 0, 1), "warp offset (0, 1e+06) is outside ±2000 px"},
  };
  for (const auto& c : cases) {
    auto st = ValidateCaptureWarp(c.p);
    if (*c.want == 0) {
      EXPECT_TRUE(st) << st.error().Message();
    } else {
      ASSERT_FALSE(st) << c.want;
      EXPECT_EQ(st.error().Message(), c.want);
    }
  }
  // The photometric fields are not looked at.
  WarpParams photo;
  photo.Gain = kNaN;
  photo.NoiseSigma = 1e9;
  EXPECT_TRUE(ValidateCaptureWarp(photo));
}

// In-limit warps of each kind, and all together.
std::vector<WarpParams> InLimitWarps() {
  return {
      Geo(0, 0, 0, 1),
      Geo(14, -10, 0.3, 1),
      Geo(-1999, 1500, -15, 0.8, 0.2, -0.2),
      Geo(3, 4, 7, 1.2),
      Geo(0, 0, 0, 1, 0, 0, 0.5, 0),
      Geo(0, 0, 0, 1, 0, 0, -0.3, 0.45),
      Geo(0, 0, 0, 1, 0, 0, 0, 0, 200, 50),
      Geo(25, -8, 12, 1.2, -0.2, 0.15, 0.45, 0.44, -120, 333),
      Geo(-3, 2, -4, 0.85, 0.1, 0.1, -0.4, -0.4, 30, 75),
  };
}

TEST(WarpGeometry, UnwarpInvertsWarpBeforeTheTiltHorizon) {
  const int64_t w = 640, h = 480;
  for (const WarpParams& p : InLimitWarps()) {
    const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
    const double kx = p.TiltX / cx, ky = p.TiltY / cy;
    const double t = Radians(p.ThetaDeg), c = std::cos(t), s = std::sin(t);
    int valid = 0;
    for (double y = -40; y <= h + 40; y += 17.5)
      for (double x = -40; x <= w + 40; x += 13.25) {
        Point q = WarpPoint(p, w, h, x, y);
        UnwarpResult back = UnwarpPoint(p, w, h, q.X, q.Y);
        // The forward tilt divisor decides on which side of the horizon the point lies.
        double dx = x - cx, dy = y - cy, u = dx + p.ShearX * dy, v = dy + p.ShearY * dx;
        double m = (1 + kx * (c * u - s * v) * p.Scale) + ky * (s * u + c * v) * p.Scale;
        if (m > 1e-6) {
          ASSERT_TRUE(back.Valid) << x << "," << y;
          EXPECT_NEAR(back.X, x, 1e-9) << x << "," << y << " tilt " << p.TiltX;
          EXPECT_NEAR(back.Y, y, 1e-9) << x << "," << y;
          ++valid;
        } else if (m < 0) {
          EXPECT_FALSE(back.Valid) << x << "," << y;
        }
      }
    EXPECT_GT(valid, 100);
  }
  // Scale 1.2 with tilt (0.45, 0.44): the design corner (0, 0) maps beyond the horizon.
  WarpParams p = Geo(0, 0, 0, 1.2, 0, 0, 0.45, 0.44);
  Point q = WarpPoint(p, w, h, 0, 0);
  EXPECT_FALSE(UnwarpPoint(p, w, h, q.X, q.Y).Valid);
  // Identity, and scale 0 or a singular shear are invalid everywhere.
  EXPECT_EQ(WarpPoint(Geo(0, 0, 0, 1), w, h, 12.5, 7), (Point{12.5, 7}));
  UnwarpResult id = UnwarpPoint(Geo(0, 0, 0, 1), w, h, 12.5, 7);
  EXPECT_TRUE(id.Valid);
  EXPECT_EQ(id.X, 12.5);
  EXPECT_EQ(id.Y, 7);
  EXPECT_FALSE(UnwarpPoint(Geo(0, 0, 0, 0), w, h, 1, 1).Valid);
  EXPECT_FALSE(UnwarpPoint(Geo(0, 0, 0, 1, 2, 0.5), w, h, 1, 1).Valid);
}

TEST(WarpGeometry, IdentityAndGeometryPart) {
  struct Case { WarpParams p; bool identity; } cases[] = {
      {Geo(0, 0, 0, 1), true},
      {Geo(0, 0, 0, 0), true},
      {Geo(0, 0, 0, 1, 0, 0, 0, 0, 10, 0), true},
      {Geo(0, 0, 0, 1, 0, 0, 0, 0, 0, 100), true},
      {Geo(0, 0, 0, 1, 0, 0, 0, 0, 10, 100), false},
      {Geo(0, 0, 0, 1.01), false},
      {Geo(0, 0, 0, 1, 0, 0, 0, 1e-9), false},
      {Geo(0.5, 0, 0, 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.p.GeometryIdentity(), c.identity) << c.p.Scale << " " << c.p.BendAmplitude;

  WarpParams full = Geo(1, 2, 3, 0, 0.1, 0.2, 0.3, 0.4, 10, -5);
  full.BlurSigma = 2;
  full.NoiseSigma = 3;
  full.Gain = 4;
  full.Offset = 5;
  full.Gradient = 0.5;
  full.Occlusions.push_back({1, 1, 2, 2, 9});
  WarpParams want = Geo(1, 2, 3, 1, 0.1, 0.2, 0.3, 0.4, 0, 0);
  EXPECT_EQ(full.Geometry(), want);
  full.BendWavelength = 60;
  want.BendAmplitude = 10;
  want.BendWavelength = 60;
  EXPECT_EQ(full.Geometry(), want);
}

// The straightforward definition: warpSample per pixel, then occlusions, then rounding.
GrayImage ReferenceWarp(const GrayImage& img, const WarpParams& p) {
  GrayImage out(img.Width, img.Height);
  const double cx = (img.Width - 1) * 0.5;
  std::vector<double> buf(img.Data.size());
  for (int64_t y = 0; y < img.Height; ++y)
    for (int64_t x = 0; x < img.Width; ++x) buf[y * img.Width + x] = warpSample(img, p, x, y, img.Width, img.Height, cx);
  for (const Occlusion& o : p.Occlusions) {
    double x0 = std::floor(o.X), y0 = std::floor(o.Y), x1 = std::ceil(o.X + o.W), y1 = std::ceil(o.Y + o.H);
    for (int64_t y = 0; y < img.Height; ++y)
      for (int64_t x = 0; x < img.Width; ++x)
        if (x >= x0 && x < x1 && y >= y0 && y < y1) buf[y * img.Width + x] = o.Value;
  }
  for (size_t i = 0; i < buf.size(); ++i) out.Data[i] = ClampByte(buf[i]);
  return out;
}

TEST(ApplyWarp, MatchesPerPixelDefinition) {
  GrayImage img = NoiseImage(97, 61, 5);
  std::vector<WarpParams> warps = InLimitWarps();
  warps.push_back(Geo(2000, -2000, 15, 1.2, 0.2, 0.2, 0.5, -0.39, -200, 50));
  warps.push_back(Geo(0.5, 0.25, 0, 1));
  warps.push_back(Geo(0, 0, 0, 0));                // invalid everywhere
  warps.push_back(Geo(0, 0, 0, 1, 2, 0.5));        // singular shear
  warps.push_back(Geo(-60, 0, 0, 1, 0, 0, 0.5));   // much of the image beyond the horizon
  WarpParams photo = Geo(3, -2, 5, 1.1);
  photo.Gain = 1.7;
  photo.Offset = -20;
  photo.Gradient = 0.3;
  photo.Occlusions = {{10.5, 5.2, 20, 10, 250}, {15, -5, 200, 8, 3.5}, {-kNaN, 0, 5, 5, 9}, {90, 50, 1e9, 1e9, 77}};
  warps.push_back(photo);
  WarpParams nanGain = Geo(1, 1, 1, 1);
  nanGain.Gain = kNaN;
  warps.push_back(nanGain);
  // Odd widths, single rows and columns, a single pixel and rows longer than one piece of the
  // row kernel exercise its tails and joins.
  for (const GrayImage& im : {img, NoiseImage(1, 1, 1), NoiseImage(1, 7, 2), NoiseImage(5, 1, 3), NoiseImage(4, 4, 4),
                              NoiseImage(1031, 9, 5)}) {
    for (const WarpParams& p : warps) {
      GrayImage got = ApplyWarp(im, p, 0);
      ASSERT_EQ(got, ReferenceWarp(im, p)) << im.Width << "x" << im.Height << " " << p.Tx << "," << p.ThetaDeg << ","
                                           << p.TiltX << "," << p.BendAmplitude;
    }
  }
}

TEST(ApplyWarp, PhotometricFacts) {
  GrayImage img = NoiseImage(23, 9, 2);
  EXPECT_EQ(ApplyWarp(img, WarpParams{}, 0), img);

  WarpParams shift = Geo(1, 0, 0, 1);
  shift.Offset = 10;
  GrayImage s = ApplyWarp(img, shift, 0);
  for (int64_t y = 0; y < img.Height; ++y) {
    EXPECT_EQ(s.GetPixel(0, y), 10);
    for (int64_t x = 1; x < img.Width; ++x) EXPECT_EQ(s.GetPixel(x, y), ClampByte(img.GetPixel(x - 1, y) + 10.0));
  }

  WarpParams grad;
  grad.Gradient = 0.2;
  GrayImage g = ApplyWarp(Flat(101, 3, 100), grad, 0);
  EXPECT_EQ(g.GetPixel(0, 1), 80);
  EXPECT_EQ(g.GetPixel(50, 1), 100);
  EXPECT_EQ(g.GetPixel(100, 1), 120);

  // Occlusions are painted after gain and offset, the later one on top.
  WarpParams occ;
  occ.Gain = 0.5;
  occ.Offset = 7;
  occ.Occlusions = {{0, 0, 3, 3, 200}, {1.5, 1.5, 0.2, 0.2, 40}};
  GrayImage o = ApplyWarp(Flat(5, 5, 100), occ, 0);
  EXPECT_EQ(o.GetPixel(0, 0), 200);
  EXPECT_EQ(o.GetPixel(1, 1), 40);   // floor(1.5)..ceil(1.7) covers pixel 1 only
  EXPECT_EQ(o.GetPixel(2, 2), 200);
  EXPECT_EQ(o.GetPixel(3, 3), 57);
}

// The noise passes must draw one Gaussian per pixel in index order from a fresh generator.
TEST(Noise, DrawsInPixelOrderFromOneGenerator) {
  // More pixels than one block of the pass, and an odd count.
  GrayImage img = NoiseImage(1031, 1023, 9);
  SensorNoise n{2.5, 0.3, 42};
  GrayImage got = AddSensorNoise(img, n);
  Rng rng(42);
  GrayImage want = img;
  for (auto& v : want.Data) {
    double x = v;
    double sd = std::sqrt(std::max(x, 0.0) * 0.3 + 2.5 * 2.5);
    v = ClampByte(rng.NextGaussian() * sd + x);
  }
  EXPECT_EQ(got, want);

  WarpParams p;
  p.NoiseSigma = 4;
  GrayImage warped = ApplyWarp(img, p, 42);
  Rng rng2(42);
  want = img;
  for (auto& v : want.Data) v = ClampByte(rng2.NextGaussian() * 4 + v);
  EXPECT_EQ(warped, want);

  EXPECT_EQ(AddSensorNoise(img, SensorNoise{0, 0, 1}), img);
  EXPECT_EQ(AddSensorNoise(img, SensorNoise{-1, -2, 1}), img);
  EXPECT_EQ(AddSensorNoise(img, SensorNoise{0, 0.5, 1}), AddSensorNoise(img, SensorNoise{0, 0.5, 1}));
  EXPECT_NE(AddSensorNoise(img, SensorNoise{0, 0.5, 1}), AddSensorNoise(img, SensorNoise{0, 0.5, 2}));
}

TEST(GaussianPass, SameSequenceForAnyBlockAndWorkers) {
  for (size_t n : {size_t{1}, size_t{2}, size_t{7}, size_t{10001}}) {
    Rng rng(123);
    std::vector<double> want(n);
    for (double& g : want) g = rng.NextGaussian();
    for (size_t block : {size_t{2}, size_t{6}, size_t{4098}, size_t{0}}) {
      for (int workers : {1, 4}) {
        common::ScopedWorkers sw(workers);
        std::vector<double> got(n, -99);
        detail::GaussianPass(123, n, [&](size_t b, size_t e, const double* g) {
          for (size_t i = b; i < e; ++i) got[i] = g[i - b];
        }, block);
        ASSERT_EQ(got, want) << "n " << n << " block " << block << " workers " << workers;
      }
    }
  }
}

TEST(ApplyWarp, ReproducibleAcrossWorkersWithBlurAndNoise) {
  GrayImage img = NoiseImage(401, 257, 4);
  WarpParams p = Geo(14, -10, 0.3, 1.05, 0.05, -0.02, 0.1, -0.2, 6, 120);
  p.BlurSigma = 1.2;
  p.NoiseSigma = 3;
  p.Gradient = 0.1;
  p.Occlusions = {{30, 40, 50, 20, 0}};
  GrayImage many = ApplyWarp(img, p, 77);
  GrayImage again = ApplyWarp(img, p, 77);
  GrayImage one;
  {
    common::ScopedWorkers w(1);
    one = ApplyWarp(img, p, 77);
  }
  GrayImage three;
  {
    common::ScopedWorkers w(3);
    three = ApplyWarp(img, p, 77);
  }
  EXPECT_EQ(many, again);
  EXPECT_EQ(many, one);
  EXPECT_EQ(many, three);
  // Blur then noise, in that order.
  WarpParams geo = p;
  geo.BlurSigma = geo.NoiseSigma = 0;
  GrayImage blurred = GaussianBlur(ApplyWarp(img, geo, 0), 1.2);
  Rng rng(77);
  for (auto& v : blurred.Data) v = ClampByte(rng.NextGaussian() * 3 + v);
  EXPECT_EQ(many, blurred);
}

TEST(Similarity, WarpPartApplyAndInvert) {
  const int64_t w = 300, h = 200;
  WarpParams p = Geo(14, -10, 7.5, 1.1);
  Similarity s = WarpToSimilarity(p, w, h);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {299.0, 199.0}, {-50.0, 120.5}}) {
    Point a = ApplySimilarity(s, x, y), b = WarpPoint(p, w, h, x, y);
    EXPECT_NEAR(a.X, b.X, 1e-9);
    EXPECT_NEAR(a.Y, b.Y, 1e-9);
    Point back = ApplySimilarity(InvertSimilarity(s), a.X, a.Y);
    EXPECT_NEAR(back.X, x, 1e-9);
    EXPECT_NEAR(back.Y, y, 1e-9);
  }
  Similarity inv = InvertSimilarity(Similarity{10, 0, 90, 2});
  EXPECT_EQ(inv.Scale, 0.5);
  EXPECT_EQ(inv.ThetaDeg, -90);
  Point o = ApplySimilarity(inv, 10, 0);
  EXPECT_NEAR(o.X, 0, 1e-12);
  EXPECT_NEAR(o.Y, 0, 1e-12);
}

}  // namespace
}  // namespace quev::core
