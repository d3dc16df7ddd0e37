#include "core/defect_pair.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/parallel.hpp"
#include "core/render_fixtures_test.hpp"
#include "core/product.hpp"
#include "core/rng.hpp"
#include "core/stroke_geometry.hpp"
#include "core/stroke_weight.hpp"

namespace quev::core {
namespace {

using testing::BlockScene;

// A flat scene whose channel transfer gives exactly `grey` everywhere: gain 0, offset grey.
struct FlatRender {
  LightScene scene;
  LightSetting light;
};
FlatRender Flat(int64_t w, int64_t h, double grey) {
  FlatRender f;
  f.scene.Width = w;
  f.scene.Height = h;
  f.scene.Material.assign(static_cast<size_t>(w * h), kMaterialSR);
  f.scene.Texture.assign(static_cast<size_t>(w * h), 1.0f);
  f.light = DefaultCaptureLight();
  f.light.Gain = 0;
  f.light.Offset = grey;
  return f;
}

DefectStroke Spot(double x, double y, double r, double delta, double softness = 0) {
  DefectStroke s;
  s.Shape = ShapeSpot;
  s.X = x;
  s.Y = y;
  s.Radius = r;
  s.DeltaGv = delta;
  s.Softness = softness;
  return s;
}

GrayImage Painted(const FlatRender& f, const std::vector<DefectStroke>& strokes, int ch = CameraGreen) {
  return RenderDefectPair(f.scene, f.light, ch, {}, strokes, 0, 0, 0).Test;
}

TEST(DefectStrokes, SpotEdgesSoftnessAndCompounding) {
  FlatRender f = Flat(21, 21, 100);
  GrayImage hard = Painted(f, {Spot(10, 10, 5, 40)});
  for (int64_t y = 0; y < 21; ++y)
    for (int64_t x = 0; x < 21; ++x) {
      double d = std::hypot(x - 10.0, y - 10.0);
      ASSERT_EQ(hard.GetPixel(x, y), d <= 5 ? 140 : 100) << x << "," << y;
    }
  // Softness 1: the weight falls linearly from 1 at the centre to 0 at the radius.
  EXPECT_EQ(Painted(f, {Spot(10, 10, 5, 40, 1)}).GetPixel(10, 10), 140);
  EXPECT_EQ(Painted(f, {Spot(10, 10.5, 5, 40, 1)}).GetPixel(10, 13), 120);  // distance 2.5
  // Two overlapping spots compound before rounding.
  GrayImage twice = Painted(f, {Spot(10, 10, 3, 40), Spot(11, 10, 3, 40)});
  EXPECT_EQ(twice.GetPixel(10, 10), 180);
  EXPECT_EQ(twice.GetPixel(7, 10), 140);
  // Compounding keeps fractions: three +0.4 steps round once to +1, not to 0.
  GrayImage small = Painted(f, {Spot(10, 10, 3, 0.4), Spot(10, 10, 3, 0.4), Spot(10, 10, 3, 0.4)});
  EXPECT_EQ(small.GetPixel(10, 10), 101);
}

TEST(DefectStrokes, AmplitudeModesAndColour) {
  struct Case {
    const char* name;
    double grey;
    DefectKind kind;
    DefectAmplitude amp;
    double value;
    bool hasTarget;
    uint8_t want;
  } cases[] = {
      {"dark target without HasTarget", 100, DefectDark, AmplitudeTarget, 0, false, 0},
      {"dark target at 0 stays 0", 0, DefectDark, AmplitudeTarget, 0, false, 0},
      {"bright target 50 never darkens", 100, DefectBright, AmplitudeTarget, 50, true, 100},
      {"bright target without HasTarget", 100, DefectBright, AmplitudeTarget, 0, false, 255},
      {"dark target 30", 100, DefectDark, AmplitudeTarget, 30, true, 30},
      {"relative dark 50 %", 120, DefectDark, AmplitudeRelative, 50, false, 60},
      {"relative bright 25 %", 120, DefectBright, AmplitudeRelative, 25, false, 150},
      {"absolute dark", 120, DefectDark, AmplitudeAbsolute, 30, false, 90},
      {"unknown mode acts as absolute", 120, DefectBright, static_cast<DefectAmplitude>(9), 30, false, 150},
  };
  for (const auto& c : cases) {
    FlatRender f = Flat(9, 9, c.grey);
    DefectStroke s = Spot(4, 4, 2, c.value);
    s.Kind = c.kind;
    s.Amplitude = c.amp;
    s.RelativePct = c.value;
    s.TargetGv = c.value;
    s.HasTarget = c.hasTarget;
    EXPECT_EQ(Painted(f, {s}).GetPixel(4, 4), c.want) << c.name;
  }

  FlatRender f = Flat(9, 9, 100);
  DefectStroke green = Spot(4, 4, 2, 40);
  green.HasColor = true;
  green.Color = {0, 1, 0};
  EXPECT_EQ(Painted(f, {green}, CameraRed).GetPixel(4, 4), 100);
  EXPECT_EQ(Painted(f, {green}, CameraGreen).GetPixel(4, 4), 140);
  EXPECT_EQ(Painted(f, {green}, CameraBlue).GetPixel(4, 4), 100);
  green.Color = {-3, 0.5, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(green.ChannelFactor(CameraRed), 0);
  EXPECT_EQ(green.ChannelFactor(CameraBlue), 0);
  EXPECT_EQ(Painted(f, {green}, CameraRed).GetPixel(4, 4), 100);
  EXPECT_EQ(Painted(f, {green}, CameraGreen).GetPixel(4, 4), 120);
  green.Color = {7, 0, 0};
  EXPECT_EQ(green.ChannelFactor(CameraRed), 1);
  green.HasColor = false;
  EXPECT_EQ(green.ChannelFactor(CameraRed), 1);
}

TEST(DefectStrokes, ShapeWeights) {
  DefectStroke rect;
  rect.Shape = ShapeRect;
  rect.X = 10;
  rect.Y = 10;
  rect.X2 = 5;
  rect.Y2 = 5;
  DefectStroke sorted = rect;
  sorted.X = sorted.Y = 5;
  sorted.X2 = sorted.Y2 = 10;
  DefectStroke ellipse;
  ellipse.Shape = ShapeEllipse;
  ellipse.X2 = 10;
  ellipse.Y2 = 4;
  DefectStroke flatEllipse = ellipse;
  flatEllipse.Y2 = 0;
  DefectStroke poly;
  poly.Shape = ShapePolygon;
  poly.Points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  DefectStroke twoPoints = poly;
  twoPoints.Points.resize(2);
  DefectStroke line;
  line.Shape = ShapeLine;
  line.X2 = 10;
  line.Radius = 2;
  DefectStroke zero = Spot(5, 5, 0, 40);
  struct Case {
    const char* name;
    DefectStroke s;
    double softness;
    double px, py, want;
  } cases[] = {
      {"rect edge hard", rect, 0, 10, 7, 1},
      {"rect edge soft", rect, 0.5, 10, 7, 0},
      {"sorted rect edge soft", sorted, 0.5, 10, 7, 0},
      {"rect inside soft ramp", rect, 0.5, 6, 7, 1 / 1.25},
      {"rect outside", rect, 0, 11, 7, 0},
      {"ellipse centre", ellipse, 0.5, 5, 2, 1},
      {"ellipse rim", ellipse, 0, 10, 2, 1},
      {"ellipse outside", ellipse, 0, 10, 4, 0},
      {"ellipse soft ramp", ellipse, 1, 7.5, 2, 0.5},
      {"zero-height ellipse", flatEllipse, 0, 5, 0, 0},
      {"polygon inside hard", poly, 0, 5, 5, 1},
      {"polygon soft ramp", poly, 0.4, 1, 5, 0.5},
      {"two-point polygon", twoPoints, 0, 5, 0, 0},
      {"line core", line, 0, 5, 1, 1},
      {"line beyond end", line, 0, 13, 0, 0},
      {"radius 0 spot", zero, 0, 5, 5, 0},
  };
  for (const auto& c : cases) {
    DefectStroke s = c.s;
    s.Softness = c.softness;
    EXPECT_DOUBLE_EQ(detail::strokeWeight(c.px, c.py, detail::strokeEnd(s), s), c.want) << c.name;
  }
  EXPECT_DOUBLE_EQ(detail::applyProfile(ProfileGaussian, 0.5), std::exp(-1.125));
  EXPECT_EQ(detail::applyProfile(ProfileGaussian, 0), 0);
  EXPECT_EQ(detail::applyProfile(ProfileGaussian, 1), 1);
  EXPECT_EQ(detail::applyProfile(7, 0.3), 0.3);
}

TEST(DefectStrokes, GrainUsesTruncatedPixelAndSeedOne) {
  DefectStroke s = Spot(5, 5, 4, 40);
  s.Grain = 0.5;
  DefectStroke one = s;
  one.Seed = 1;
  for (auto [x, y] : {std::pair{5.0, 5.0}, {3.0, 6.0}, {7.0, 4.0}}) {
    double w = detail::strokeWeight(x, y, detail::strokeEnd(s), s);
    EXPECT_EQ(w, detail::strokeWeight(x, y, detail::strokeEnd(one), one));
    double u = hashGrain(static_cast<int64_t>(x), static_cast<int64_t>(y), 1);
    EXPECT_DOUBLE_EQ(w, (1 + 0.5 * (u * 2 - 1)) * 1);
  }
}

TEST(DefectStrokes, BadStrokesPaintNothing) {
  FlatRender f = Flat(12, 9, 100);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  DefectStroke nanSpot = Spot(nan, 4, 3, 40);
  DefectStroke infSpot = Spot(inf, 4, 3, 40);
  DefectStroke negative = Spot(4, 4, -3, 40);
  DefectStroke nanSoft = Spot(4, 4, 3, 40, nan);
  DefectStroke farAway = Spot(1e300, -1e300, 1e10, 40);
  DefectStroke poly;
  poly.Shape = ShapePolygon;
  poly.DeltaGv = 40;
  poly.Points = {{1, 1}, {nan, 3}, {5, 5}};
  DefectStroke bigPoly = poly;
  bigPoly.Points.assign(detail::kMaxPolygonPoints + 1, Point{2, 2});
  DefectStroke badShape = Spot(4, 4, 2, 40);
  badShape.Shape = static_cast<DefectShape>(200);
  GrayImage plain = Painted(f, {});
  for (const DefectStroke& s : {nanSpot, infSpot, negative, farAway, bigPoly}) EXPECT_EQ(Painted(f, {s}), plain);
  // A softness that is not a number weighs nothing, not a NaN grey.
  GrayImage soft = Painted(f, {nanSoft});
  EXPECT_EQ(soft.GetPixel(4, 4), 100);
  // An unknown shape acts as a spot.
  EXPECT_EQ(Painted(f, {badShape}).GetPixel(4, 4), 140);
  (void)Painted(f, {poly});  // must not fault
}

// A box that is not a finite number gives an empty render window, never the whole image.
TEST(DefectStrokes, NonFiniteBoxHasEmptyWindow) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const detail::Box boxes[] = {{nan, 2, 3, 3}, {2, nan, 3, 3}, {2, 2, nan, 3}, {2, 2, 3, nan},
                       {-inf, 2, inf, 3}, {2, 2, inf, 3}, {2, -inf, 3, 4}};
  for (const detail::Box& b : boxes) {
    const detail::Window w = detail::renderWindow(b, 12, 9);
    EXPECT_TRUE(w.Empty()) << b.X << " " << b.Y << " " << b.W << " " << b.H;
  }
  const detail::Window inside = detail::renderWindow(detail::Box{2.5, 1, 3, 2}, 12, 9);
  EXPECT_EQ((std::array<int64_t, 4>{inside.X0, inside.Y0, inside.X1, inside.Y1}), (std::array<int64_t, 4>{2, 1, 6, 4}));
}

TEST(PaintScene, MaterialAndTextureEdits) {
  LightScene base = BlockScene(20, 12);
  SceneStroke none{SceneMaterial, ShapeSpot, 5, 5, 0, 0, 0, kMaterialMetal, 0};
  EXPECT_EQ(PaintScene(base, {none}), base);

  SceneStroke tex{SceneTexture, ShapeSpot, 10, 6, 0, 0, 3, 0, 0.5};
  LightScene t = PaintScene(base, {tex});
  for (int64_t y = 0; y < 12; ++y)
    for (int64_t x = 0; x < 20; ++x) {
      size_t i = static_cast<size_t>(y * 20 + x);
      float want = std::hypot(x - 10.0, y - 6.0) <= 3 ? static_cast<float>(0.5 * base.Texture[i]) : base.Texture[i];
      ASSERT_EQ(t.Texture[i], want) << x << "," << y;
    }
  EXPECT_EQ(t.Material, base.Material);

  SceneStroke rect{SceneMaterial, ShapeRect, 7, 4, 2, 1, 0, kMaterialOpen, 0};
  SceneStroke later{SceneMaterial, ShapeLine, 0, 2, 19, 2, 0.5, kMaterialMetal, 0};
  LightScene m = PaintScene(base, {rect, later});
  for (int64_t y = 0; y < 12; ++y)
    for (int64_t x = 0; x < 20; ++x) {
      uint8_t want = base.Material[y * 20 + x];
      if (x >= 2 && x <= 7 && y >= 1 && y <= 4) want = kMaterialOpen;
      if (y == 2) want = kMaterialMetal;
      ASSERT_EQ(m.Material[y * 20 + x], want) << x << "," << y;
    }
  // A huge factor is clamped to 4.
  SceneStroke bright{SceneTexture, ShapeSpot, 3, 3, 0, 0, 1, 0, 1e9};
  EXPECT_EQ(PaintScene(base, {bright}).Texture[3 * 20 + 3], 4.0f);
}

// The unrounded test values by definition: the render, then every stroke in list order over
// its render window, compounding on the values before it.
std::vector<double> PaintedByDefinition(const LightScene& sc, const LightSetting& l, int channel,
                                        const std::vector<DefectStroke>& strokes) {
  const ChannelTransfer t = NewChannelTransfer(l, channel);
  const int64_t w = sc.Width;
  std::vector<double> v(sc.Material.size());
  for (size_t i = 0; i < v.size(); ++i) v[i] = LinearValue(t, sc, static_cast<int64_t>(i));
  for (const DefectStroke& s : strokes) {
    detail::Window win = detail::renderWindow(detail::strokeBounds(s), w, sc.Height);
    for (int64_t y = win.Y0; y < win.Y1; ++y)
      for (int64_t x = win.X0; x < win.X1; ++x) {
        double wt = detail::strokeWeight(x, y, detail::strokeEnd(s), s);
        if (wt > 0) v[y * w + x] = detail::applyAmplitude(v[y * w + x], wt, s);
      }
  }
  return v;
}

TEST(DefectPair, GoldenCleanAndNoiseFromUnroundedValues) {
  LightScene sc = BlockScene(64, 40);
  LightSetting l = DefaultCaptureLight();
  DefectPair clean = RenderDefectPair(sc, l, CameraRed, {}, {}, 0, 0, 5);
  EXPECT_EQ(clean.Golden, clean.Test);
  EXPECT_EQ(clean.Golden, RenderChannel(sc, l, CameraRed));

  std::vector<DefectStroke> strokes = {Spot(10, 10, 6, 50, 0.5), Spot(14, 12, 5, 30), Spot(40, 30, 8, -20, 1)};
  strokes[1].Kind = DefectDark;
  std::vector<SceneStroke> edits = {{SceneTexture, ShapeSpot, 30, 20, 0, 0, 6, 0, 2}};
  DefectPair noisy = RenderDefectPair(sc, l, CameraRed, edits, strokes, 2, 0.4, 9);
  EXPECT_EQ(noisy.Golden, clean.Golden);  // the golden image never carries edits, defects or noise

  // The definition: painted values in a map, then one Gaussian per pixel in index order.
  const std::vector<double> v = PaintedByDefinition(PaintScene(sc, edits), l, CameraRed, strokes);
  Rng rng(9);
  GrayImage want(64, 40);
  for (size_t i = 0; i < v.size(); ++i)
    want.Data[i] = ClampByte(v[i] + rng.NextGaussian() * std::sqrt(std::max(v[i], 0.0) * 0.4 + 4));
  EXPECT_EQ(noisy.Test, want);

  EXPECT_EQ(RenderDefectPair(sc, l, CameraRed, edits, strokes, 2, 0.4, 9).Test, noisy.Test);
  EXPECT_NE(RenderDefectPair(sc, l, CameraRed, edits, strokes, 2, 0.4, 10).Test, noisy.Test);
}

TEST(DefectPair, IndependentOfWorkersAcrossNoiseBlocks) {
  // More pixels than one block of the noise pass, with strokes across a block boundary.
  LightScene sc = BlockScene(1100, 1000);
  LightSetting l = DefaultCaptureLight();
  std::vector<DefectStroke> strokes;
  for (int k = 0; k < 40; ++k) strokes.push_back(Spot(27.0 * k + 3, 953 + (k % 7), 9, 25, 0.5));
  auto render = [&](int workers) {
    common::ScopedWorkers w(workers);
    return RenderDefectPair(sc, l, CameraGreen, {}, strokes, 1.5, 0.2, 3);
  };
  DefectPair many = render(0), one = render(1), five = render(5);
  EXPECT_EQ(many.Test, one.Test);
  EXPECT_EQ(many.Golden, one.Golden);
  EXPECT_EQ(many.Test, five.Test);
}

// Large overlapping strokes are weighed a few at a time; they still compound in list order
// exactly as when every stroke's value is kept.
TEST(DefectPair, OverlappingLargeStrokesCompoundInOrder) {
  LightScene sc = BlockScene(1100, 1000);
  LightSetting l = DefaultCaptureLight();
  std::vector<DefectStroke> strokes;
  for (int k = 0; k < 5; ++k) {
    DefectStroke p;
    p.Shape = ShapePolygon;
    p.DeltaGv = k % 2 ? -15 : 25;
    p.Softness = 0.3;
    p.Points = {{-5.0 + k, -3}, {1105, 10.0 * k}, {1090, 1004}, {20.0 * k, 990}};
    strokes.push_back(p);
    strokes.push_back(Spot(300 + 100 * k, 500, 30, 40, 0.5));
  }
  const std::vector<double> v = PaintedByDefinition(sc, l, CameraBlue, strokes);
  GrayImage want(1100, 1000);
  for (size_t i = 0; i < v.size(); ++i) want.Data[i] = ClampByte(v[i]);
  for (int workers : {0, 1, 3}) {
    common::ScopedWorkers scoped(workers);
    EXPECT_EQ(RenderDefectPair(sc, l, CameraBlue, {}, strokes, 0, 0, 1).Test, want) << workers;
  }
}

TEST(DefectPair, WarpedGoodSampleAndNoiseSeed) {
  LightScene sc = BlockScene(48, 30);
  LightSetting l = DefaultCaptureLight();
  std::vector<DefectStroke> strokes = {Spot(20, 15, 5, 60)};
  SensorNoise n{1.5, 0.1, 4294967000u};
  EXPECT_EQ(GoodSampleNoise(n).Seed, 704u);

  WarpParams scaleZero;
  scaleZero.Scale = 0;
  DefectPair direct = RenderDefectPair(sc, l, CameraBlue, {}, strokes, 1.5, 0.1, n.Seed);
  DefectPair unwarped = RenderDefectPairWarped(sc, l, CameraBlue, {}, strokes, n, scaleZero);
  EXPECT_EQ(unwarped.Golden, direct.Golden);
  EXPECT_EQ(unwarped.Test, direct.Test);

  WarpParams w = DefaultCaptureWarp();
  w.Gain = 3;  // photometric fields are ignored
  w.NoiseSigma = 9;
  DefectPair warped = RenderDefectPairWarped(sc, l, CameraBlue, {}, strokes, n, w);
  DefectPair flat = RenderDefectPair(sc, l, CameraBlue, {}, strokes, 0, 0, n.Seed);
  EXPECT_EQ(warped.Golden, ApplyWarp(flat.Golden, w.Geometry(), 0));
  EXPECT_EQ(warped.Test, AddSensorNoise(ApplyWarp(flat.Test, w.Geometry(), 0), n));

  GrayImage good = RenderGoodSample(sc, l, CameraBlue, GoodSampleNoise(n));
  EXPECT_EQ(good, RenderDefectPair(sc, l, CameraBlue, {}, {}, 1.5, 0.1, 704u).Test);
  EXPECT_NE(good, RenderDefectPair(sc, l, CameraBlue, {}, {}, 1.5, 0.1, n.Seed).Test);
}

// Polygon weights skip the lengths of edges beyond the soft edge; they must equal the weights
// with every edge's length taken, bit for bit, also close to the edge's width and with
// repeated points, points far away and points that are not numbers.
TEST(PolygonWeight, SkippingFarEdgesEqualsEveryEdge) {
  const auto everyEdge = [](const DefectStroke& s, double px, double py) {
    const auto& pts = s.Points;
    if (!detail::pointInPolygon(pts, px, py)) return 0.0;
    const double ramp = detail::polygonRamp(s);
    double d = distanceToSegment(px, py, pts.back().X, pts.back().Y, pts[0].X, pts[0].Y);
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      d = std::min(d, distanceToSegment(px, py, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y));
    return d >= ramp ? 1.0 : d / ramp;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Point> pts;
    double softness;
  };
  const Case cases[] = {
      {"triangle", {{2, 3}, {61.5, 7.25}, {20, 50}}, 0.4},
      {"concave", {{0, 0}, {60, 0}, {60, 60}, {30, 20}, {0, 60}}, 0.7},
      {"repeated point", {{5, 5}, {5, 5}, {55, 9}, {40, 58}}, 1},
      {"beyond the picture", {{-1e6, -3}, {1e6, -2}, {1e6, 1e6}, {-1e6, 1e6}}, 0.2},
      {"not a number", {{5, 5}, {nan, 20}, {55, 9}, {40, 58}}, 0.5},
      {"hair-thin edge", {{2, 3}, {61.5, 7.25}, {20, 50}}, 1e-9},
      {"thin sliver", {{0, 10}, {1e5, 10.5}, {0, 11}}, 1},
  };
  for (const Case& c : cases) {
    DefectStroke s;
    s.Shape = ShapePolygon;
    s.Points = c.pts;
    s.Softness = c.softness;
    const double ramp = detail::polygonRamp(s);
    for (double y = -2; y < 64; y += 0.5) {
      // Whole rows of pixels go by runs.
      const detail::polygonRow row(s, ramp, y);
      double weights[70];
      row.weights(-3, 67, weights);
      for (int64_t x = -3; x < 67; ++x) {
        const double got = weights[x + 3], want = everyEdge(s, double(x), y);
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c.name << " row at " << x << "," << y;
      }
      for (double x = -2; x < 64; x += 0.25) {
        const double want = everyEdge(s, x, y);
        for (double got : {detail::polygonWeight(s, ramp, x, y), detail::polygonRow(s, ramp, y).weight(x)}) {
          ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c.name << " at " << x << "," << y << ": " << got
                                                             << " against " << want;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quev::core
