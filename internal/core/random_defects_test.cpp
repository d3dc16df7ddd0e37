#include "core/random_defects.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/material.hpp"
#include "core/rng.hpp"

namespace quev::core {
namespace {

RandomDefectOptions Options(int64_t count, uint32_t seed, int64_t w, int64_t h) {
  RandomDefectOptions o;
  o.Count = count;
  o.Seed = seed;
  o.Width = w;
  o.Height = h;
  o.RadiusMin = 2;
  o.RadiusMax = 6;
  o.ValueMin = 20;
  o.ValueMax = 60;
  o.Softness = 0.25;
  o.Profile = ProfileGaussian;
  o.Grain = 0.1;
  o.LineMax = 40;
  return o;
}

TEST(RandomDefects, BrightSpotsReplayTheirDraws) {
  RandomDefectOptions o = Options(5, 7, 200, 120);
  auto got = GenerateRandomDefects(o);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[3].Seed, 7003u);
  EXPECT_EQ(GenerateRandomDefects(o), got);
  // Four draws per spot: radius, x, y, value.
  Rng rng(7);
  for (size_t i = 0; i < got.size(); ++i) {
    double r = 2 + 4 * rng.Uniform();
    double m = std::ceil(r);
    double x = ((199 - m) - m) * rng.Uniform() + m;
    double y = ((119 - m) - m) * rng.Uniform() + m;
    double v = 20 + 40 * rng.Uniform();
    EXPECT_EQ(got[i].Radius, r);
    EXPECT_EQ(got[i].X, x);
    EXPECT_EQ(got[i].Y, y);
    EXPECT_EQ(got[i].DeltaGv, v);
    EXPECT_EQ(got[i].Kind, DefectBright);
    EXPECT_EQ(got[i].Shape, ShapeSpot);
    EXPECT_EQ(got[i].Profile, ProfileGaussian);
    EXPECT_EQ(got[i].Softness, 0.25);
    EXPECT_EQ(got[i].Grain, 0.1);
    EXPECT_EQ(got[i].X2, 0);
  }
}

TEST(RandomDefects, MixedKindsAndLinesDrawMore) {
  RandomDefectOptions o = Options(6, 3, 300, 300);
  o.Kind = RandomMixedKind;
  o.Shape = RandomMixedShape;
  o.Amplitude = AmplitudeTarget;
  o.ValueMin = 250;
  o.ValueMax = 350;
  auto got = GenerateRandomDefects(o);
  ASSERT_EQ(got.size(), 6u);
  Rng rng(3);
  for (const DefectStroke& d : got) {
    double r = 2 + 4 * rng.Uniform();
    double m = std::ceil(r);
    double x = ((299 - m) - m) * rng.Uniform() + m;
    double y = ((299 - m) - m) * rng.Uniform() + m;
    bool dark = rng.Uniform() >= 0.5;
    bool line = rng.Uniform() >= 0.5;
    double v = 250 + 100 * rng.Uniform();
    EXPECT_EQ(d.X, x);
    EXPECT_EQ(d.Y, y);
    EXPECT_EQ(d.Kind, dark ? DefectDark : DefectBright);
    EXPECT_EQ(d.Shape, line ? ShapeLine : ShapeSpot);
    EXPECT_TRUE(d.HasTarget);
    EXPECT_EQ(d.TargetGv, std::min(255.0, v));
    if (line) {
      double len = 2 * r + (std::max(2 * r, 40.0) - 2 * r) * rng.Uniform();
      double angle = (rng.Uniform() * kPi) * 2;
      EXPECT_EQ(d.X2, std::cos(angle) * len + x);
      EXPECT_EQ(d.Y2, std::sin(angle) * len + y);
    }
  }
}

TEST(RandomDefects, StopsWhenRadiusCannotFitOrAttemptsRunOut) {
  RandomDefectOptions tight = Options(4, 1, 15, 15);
  tight.RadiusMin = tight.RadiusMax = 10;
  EXPECT_TRUE(GenerateRandomDefects(tight).empty());
  EXPECT_TRUE(GenerateRandomDefects(Options(0, 1, 100, 100)).empty());

  // No metal anywhere: every attempt is rejected after three draws, 50 per wanted defect.
  std::vector<uint8_t> map(60 * 40, kMaterialSR);
  RandomDefectOptions metal = Options(3, 9, 60, 40);
  metal.Material = map;
  metal.Allowed = {kMaterialMetal};
  EXPECT_TRUE(GenerateRandomDefects(metal).empty());
  // Where the map allows sr the same options place defects, all centred on sr.
  map[20 * 60 + 30] = kMaterialMetal;
  metal.Allowed = {kMaterialSR};
  auto onSr = GenerateRandomDefects(metal);
  EXPECT_EQ(onSr.size(), 3u);
  // A map that does not cover the image allows nothing and is never read past its end.
  std::vector<uint8_t> shortMap(10, kMaterialSR);
  metal.Material = shortMap;
  EXPECT_TRUE(GenerateRandomDefects(metal).empty());
}

TEST(RandomDefects, RejectedPassesUseThreeDraws) {
  // Left half base, right half sr: rejected centres consume radius, x and y only.
  const int64_t w = 80, h = 50;
  std::vector<uint8_t> map(w * h);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) map[y * w + x] = x >= 40 ? kMaterialSR : kMaterialBase;
  RandomDefectOptions o = Options(4, 21, w, h);
  o.Material = map;
  o.Allowed = {kMaterialSR};
  auto got = GenerateRandomDefects(o);
  Rng rng(21);
  size_t k = 0;
  while (k < got.size()) {
    double r = 2 + 4 * rng.Uniform();
    double m = std::ceil(r);
    double x = ((79 - m) - m) * rng.Uniform() + m;
    double y = ((49 - m) - m) * rng.Uniform() + m;
    if (std::round(x) < 40) continue;
    double v = 20 + 40 * rng.Uniform();
    EXPECT_EQ(got[k].X, x);
    EXPECT_EQ(got[k].Y, y);
    EXPECT_EQ(got[k].DeltaGv, v);
    EXPECT_EQ(got[k].Seed, 21000u + k);
    ++k;
  }
  EXPECT_EQ(got.size(), 4u);
}

TEST(InteriorMaterial, SquareInsideImageAndAllOneMaterial) {
  std::vector<uint8_t> map(10 * 6, kMaterialSR);
  map[5 * 10 + 9] = kMaterialMetal;
  struct Case { int64_t x, y, r; bool want; } cases[] = {
      {4, 3, 0, true},  {0, 0, 0, true},  {2, 2, 2, true},  {7, 2, 2, true},
      {8, 2, 2, false},  // reaches x + r = 10 = W
      {-1, 2, 0, false}, {4, 3, -1, false}, {7, 3, 2, false},  // (9, 5) is metal
      {4, 3, 1000000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(InteriorMaterial(map, 10, 6, c.x, c.y, c.r, kMaterialSR), c.want) << c.x << "," << c.y << " r " << c.r;
  EXPECT_FALSE(InteriorMaterial(std::vector<uint8_t>(59, kMaterialSR), 10, 6, 4, 3, 0, kMaterialSR));
  EXPECT_FALSE(InteriorMaterial(map, 0, 6, 0, 0, 0, kMaterialSR));
}

TEST(TinyDefects, DeepInsideSrAndShortWhenAreasAreSmall) {
  const int64_t w = 160, h = 120;
  std::vector<uint8_t> map(w * h, kMaterialBase);
  for (int64_t y = 20; y < 100; ++y)
    for (int64_t x = 30; x < 130; ++x) map[y * w + x] = kMaterialSR;
  auto got = DefaultTinyDefects(map, w, h, 5, 11, kTinyDefectMargin);
  ASSERT_EQ(got.size(), 5u);
  for (const DefectStroke& d : got) {
    int64_t half = kTinyDefectMargin + static_cast<int64_t>(std::ceil(d.Radius)) + 3;
    EXPECT_TRUE(InteriorMaterial(map, w, h, std::lround(d.X), std::lround(d.Y), half, kMaterialSR));
    EXPECT_EQ(d.Kind, DefectBright);
    EXPECT_EQ(d.Profile, ProfileGaussian);
    EXPECT_EQ(d.Softness, 0.3);
    EXPECT_GE(d.Radius, 1.5);
    EXPECT_LE(d.Radius, 3);
    EXPECT_GE(d.DeltaGv, 45);
    EXPECT_LE(d.DeltaGv, 90);
    EXPECT_EQ(d.Seed / 1000, 11u);  // keeps the grain seed it had as a candidate
  }
  EXPECT_EQ(DefaultTinyDefects(map, w, h, 5, 11, kTinyDefectMargin), got);
  EXPECT_TRUE(DefaultTinyDefects(map, w, h, 0, 11, 6).empty());
  EXPECT_TRUE(DefaultTinyDefects(std::vector<uint8_t>(w * h, kMaterialBase), w, h, 5, 11, 6).empty());

  // sr islands 12 px wide cannot hold a margin of 6 plus radius and 3 on each side.
  std::vector<uint8_t> islands(w * h, kMaterialBase);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x)
      if ((x / 12) % 2 == 0) islands[y * w + x] = kMaterialSR;
  EXPECT_LT(DefaultTinyDefects(islands, w, h, 5, 11, kTinyDefectMargin).size(), 5u);
}

}  // namespace
}  // namespace quev::core
