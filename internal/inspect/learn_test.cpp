#include "inspect/learn.hpp"
#include "inspect/probe.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "common/parallel.hpp"
#include "inspect/inspect.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect {
namespace {

using testing::Flat;
using testing::OneMaterial;

// Row 0 holds metal with mean 100.4 and deviation 2, row 1 sr (3 +- 2), row 2 open (250 +- 2).
struct LearnScene {
  Image img = Flat(25, 3, 0);
  Regions reg = OneMaterial(25, 3, 3);
  LearnScene() {
    const int dev[25] = {-4, -4, -4, -4, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
    for (int x = 0; x < 25; ++x) {
      img.Pix[x] = static_cast<uint8_t>(100 + dev[x]);
      const int spread = x < 12 ? -2 : (x < 24 ? 2 : 0);  // 24 pixels at +-2 and one at the mean
      img.Pix[25 + x] = static_cast<uint8_t>(3 + spread);
      img.Pix[50 + x] = static_cast<uint8_t>(250 + spread);
      reg.Material[25 + x] = 1;
      reg.Material[50 + x] = 2;
    }
  }
};

TEST(Learn, LimitsFromMeanAndDeviationRoundedOutwards) {
  const LearnScene s;
  Params p = DefaultParams();
  p.Materials[2].Enabled = true;
  p.Materials[0].Low = 7;  // switched off and without pixels: kept
  p.TileSize = 5;          // not checked by learning
  struct Case { double k; double metalLow, metalHigh, srLow, openHigh; } cases[] = {
      {5, 90, 111, 0, 255},
      {0, 100, 101, 3, 250},
  };
  for (const auto& c : cases) {
    auto r = Learn(s.img, s.reg, p, c.k);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->Materials[3].Low, c.metalLow) << c.k;
    EXPECT_EQ(r->Materials[3].High, c.metalHigh) << c.k;
    EXPECT_EQ(r->Materials[1].Low, c.srLow) << c.k;
    EXPECT_EQ(r->Materials[2].High, c.openHigh) << c.k;
    EXPECT_EQ(r->Materials[0].Low, 7);
    EXPECT_EQ(r->TileSize, 5);
  }
}

TEST(Learn, SwitchedOffAndFullyExcludedMaterialsKeepTheirLimits) {
  LearnScene s;
  s.reg.Skip.assign(75, 0);
  for (int x = 0; x < 25; ++x) s.reg.Skip[50 + x] = 1;  // every open pixel
  Params p = DefaultParams();
  p.Materials[2].Enabled = true;
  p.Materials[2].Low = 12;
  p.Materials[3].Enabled = false;
  p.Materials[3].High = 77;
  auto r = Learn(s.img, s.reg, p, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Materials[2].Low, 12);
  EXPECT_EQ(r->Materials[3].High, 77);
  EXPECT_EQ(r->Materials[1].Low, 0);
}

TEST(Learn, UsesTheCorrectedValuesWhenTheBackgroundIsActive) {
  // A ramp has a large raw deviation but almost none around its local median.
  Image img = Flat(60, 5, 0);
  for (int64_t y = 0; y < 5; ++y)
    for (int64_t x = 0; x < 60; ++x) img.Pix[y * 60 + x] = static_cast<uint8_t>(40 + 3 * x);
  Params p = DefaultParams();
  p.BackgroundRadius = 2;
  auto r = Learn(img, OneMaterial(60, 5, 3), p, 3);
  ASSERT_TRUE(r);
  EXPECT_GT(r->Materials[3].Low, 110);
  EXPECT_LT(r->Materials[3].High, 160);
}

TEST(Learn, Faults) {
  const LearnScene s;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { double k; int64_t margin, radius; const char* want; } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, "k=NaN 非法：必须为有限且 >= 0 的数"},
      {-1, 0, 0, "k=-1 非法：必须为有限且 >= 0 的数"},
      {inf, 0, 0, "k=+Inf 非法：必须为有限且 >= 0 的数"},
      {5, 65, 0, "EdgeMargin=65 非法：必须在 0..64"},
      {5, 0, 17, "BackgroundRadius=17 非法：必须在 0..16"},
  };
  for (const auto& c : cases) {
    Params p = DefaultParams();
    p.EdgeMargin = c.margin;
    p.BackgroundRadius = c.radius;
    auto r = Learn(s.img, s.reg, p, c.k);
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error().Message(), c.want);
  }
  auto r = Learn(Flat(2, 2, 0), OneMaterial(2, 1, 0), DefaultParams(), 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "材质图尺寸 2x1 与图像 2x2 不匹配");
}

Report WithBoxes(std::vector<Rect> boxes) {
  Report r;
  for (const auto& b : boxes) r.Defects.push_back(Defect{.Area = b.W * b.H, .BBox = b});
  return r;
}

TEST(ProbeRect, ClipsToTheImageAndListsOverlappingDefects) {
  const Image img = Flat(30, 30, 100);
  const Regions reg = OneMaterial(30, 30, 1);
  struct Case {
    int64_t x, y, w, h;
    Rect want;
    int64_t pixels;
  } cases[] = {
      {-10, -10, 20, 20, {0, 0, 10, 10}, 100},
      {25, 28, 100, 100, {25, 28, 5, 2}, 10},
      {30, 0, 5, 5, {}, 0},
      {-8, 3, 8, 5, {}, 0},
      {3, 3, 0, 5, {}, 0},
      {3, 3, 5, -1, {}, 0},
      {INT64_MAX - 2, 0, INT64_MAX, 4, {}, 0},
  };
  for (const auto& c : cases) {
    auto r = ProbeRect(img, c.x, c.y, c.w, c.h, reg, DefaultParams(), Report{});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Rect, c.want) << c.x << "," << c.y;
    EXPECT_EQ(r->PerMaterial[1].Pixels, c.pixels);
  }
  // The rectangle (10, 10, 5, 5) against boxes ending just before it, just inside, and below.
  const Report rep = WithBoxes({{5, 10, 5, 3}, {6, 10, 5, 3}, {12, 15, 2, 2}, {12, 14, 2, 2}, {14, 5, 9, 9}});
  auto r = ProbeRect(img, 10, 10, 5, 5, reg, DefaultParams(), rep);
  ASSERT_TRUE(r);
  std::vector<Rect> got;
  for (const auto& d : r->Defects) got.push_back(d.BBox);
  EXPECT_EQ(got, (std::vector<Rect>{{6, 10, 5, 3}, {12, 14, 2, 2}, {14, 5, 9, 9}}));
}

TEST(ProbeRect, CountsPerMaterialAndBrightBeforeDark) {
  // Metal at 100 with a darker corner at 60 holding one pixel at 70: against its local median
  // that pixel is bright by the interval rule, while the dark Pct rule finds it below the tile
  // reference (about 90); it counts as bright only.
  Image img = Flat(20, 20, 100);
  Regions reg = OneMaterial(20, 20, 3);
  for (int64_t y = 10; y < 20; ++y)
    for (int64_t x = 0; x < 10; ++x) img.Pix[y * 20 + x] = 60;
  img.Pix[15 * 20 + 5] = 70;
  reg.Material[19] = 0;  // switched off: counted but never judged
  img.Pix[19] = 0;
  reg.Skip.assign(400, 0);
  reg.Skip[18] = 1;
  Params p = DefaultParams();
  p.BackgroundRadius = 1;
  auto& metal = p.Materials[3];
  metal.High = 95;
  metal.Pct = TileRule{true, 0, 0.001, 1, 1};
  auto r = ProbeRect(img, 0, 10, 10, 10, reg, p, Report{});
  ASSERT_TRUE(r);
  const ProbeStats& m = r->PerMaterial[3];
  EXPECT_EQ(m.Pixels, 100);
  EXPECT_EQ(m.Bright, 1);
  EXPECT_EQ(m.Dark, 99);
  EXPECT_EQ(m.Min, 60);
  EXPECT_EQ(m.Max, 70);
  EXPECT_DOUBLE_EQ(m.Mean, 60.1);

  r = ProbeRect(img, 15, 0, 5, 1, reg, p, Report{});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->PerMaterial[3], (ProbeStats{3, 100, 100, 100, 0, 0}));
  EXPECT_EQ(r->PerMaterial[0], (ProbeStats{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r->PerMaterial[1], ProbeStats{});
  EXPECT_EQ(r->Ignored, 1);
}

TEST(ProbeRect, RefusesBadInputsAndSettings) {
  Params p = DefaultParams();
  p.TileSize = 5;
  auto r = ProbeRect(Flat(4, 4, 0), 0, 0, 2, 2, OneMaterial(4, 4, 0), p, Report{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "TileSize=5 非法：必须是 0（默认 400）或在 16..4096");
  r = ProbeRect(Flat(4, 4, 0), 0, 0, 2, 2, OneMaterial(4, 3, 0), DefaultParams(), Report{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "材质图尺寸 4x3 与图像 4x4 不匹配");
}

TEST(LearnAndProbe, SameResultsWithOneOrManyWorkers) {
  const int64_t w = 150, h = 97;
  Image img = Flat(w, h, 0);
  Regions reg = OneMaterial(w, h, 0);
  reg.Skip.assign(static_cast<size_t>(w * h), 0);
  uint32_t s = 11;
  for (int64_t i = 0; i < w * h; ++i) {
    s = s * 1664525u + 1013904223u;
    reg.Material[i] = static_cast<uint8_t>(((i % w) / 19 + (i / w) / 13) % 4);
    img.Pix[i] = static_cast<uint8_t>(50 + 40 * reg.Material[i] + (s >> 27) + ((s >> 12) % 97 == 0 ? 60 : 0));
    reg.Skip[i] = (i % w) < 4 && (i / w) > 80;
  }
  Params p = DefaultParams();
  p.EdgeMargin = 1;
  p.BackgroundRadius = 3;
  p.TileSize = 16;
  p.TileSmooth = true;
  for (auto& m : p.Materials) {
    m.Enabled = true;
    m.Abs = TileRule{true, 20, 20, 1, 1};
  }
  auto run = [&](int n) {
    common::ScopedWorkers sw(n);
    auto learned = Learn(img, reg, p, 2.5);
    EXPECT_TRUE(learned);
    auto rep = Inspect(img, reg, *learned);
    EXPECT_TRUE(rep);
    auto probe = ProbeRect(img, 10, 7, 100, 60, reg, *learned, *rep);
    EXPECT_TRUE(probe);
    return std::pair{*learned, *probe};
  };
  const auto one = run(1);
  EXPECT_GT(one.second.PerMaterial[2].Bright, 0);
  EXPECT_FALSE(one.second.Defects.empty());
  for (int n : {3, 8}) EXPECT_EQ(run(n), one) << n << " workers";
}

}  // namespace
}  // namespace quev::inspect
