#include "inspect/inspect.hpp"

#include <gtest/gtest.h>

#include "common/parallel.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect {
namespace {

using testing::Flat;
using testing::OneMaterial;

MaterialParams& Mat(Params& p, Material m) { return p.Materials[static_cast<int>(m)]; }

TEST(Inspect, RefusesMismatchedInputs) {
  struct Case {
    const char* name;
    Image img;
    Regions reg;
    const char* want;
  } cases[] = {
      {"zero width", Image{0, 5, {}}, Regions{0, 5, {}, {}}, "图像尺寸非法：0x5"},
      {"negative height", Image{3, -1, {}}, Regions{}, "图像尺寸非法：3x-1"},
      {"short pixels", Image{3, 2, std::vector<uint8_t>(5)}, OneMaterial(3, 2, 0), "图像像素数 5 与尺寸 3x2 不匹配"},
      {"overflowing size", Image{int64_t{1} << 40, int64_t{1} << 40, std::vector<uint8_t>(4)}, Regions{},
       "图像像素数 4 与尺寸 1099511627776x1099511627776 不匹配"},
      {"region size", Flat(3, 2, 0), OneMaterial(2, 3, 0), "材质图尺寸 2x3 与图像 3x2 不匹配"},
      {"material count", Flat(3, 2, 0), Regions{3, 2, std::vector<uint8_t>(7), {}}, "材质图元素数 7 与尺寸 3x2 不匹配"},
      {"skip count", Flat(3, 2, 0), Regions{3, 2, std::vector<uint8_t>(6), std::vector<uint8_t>(5)},
       "Skip 掩码元素数 5 与尺寸 3x2 不匹配"},
      {"material value", Flat(6, 4, 0),
       [] {
         Regions r = OneMaterial(6, 4, 0);
         r.Material[17] = 4;
         r.Material[20] = 9;
         return r;
       }(),
       "像素 17 的材质值 4 非法（必须 <= 3）"},
      {"material value past the first block", Flat(100, 100, 0),
       [] {
         Regions r = OneMaterial(100, 100, 3);
         r.Material[5000] = 7;
         r.Material[5001] = 4;
         r.Material[9999] = 255;
         return r;
       }(),
       "像素 5000 的材质值 7 非法（必须 <= 3）"},
  };
  for (const auto& c : cases) {
    auto r = Inspect(c.img, c.reg, DefaultParams());
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().Message(), c.want) << c.name;
  }
  // Valid inputs with bad settings give the settings fault unchanged.
  Params p = DefaultParams();
  p.TileSize = 15;
  auto r = Inspect(Flat(3, 2, 0), OneMaterial(3, 2, 0), p);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "TileSize=15 非法：必须是 0（默认 400）或在 16..4096");
}

TEST(Inspect, SinglePixelIsDroppedOrReportedBySize) {
  Image img = Flat(9, 7, 100);
  img.Pix[3 * 9 + 4] = 230;
  const Regions reg = OneMaterial(9, 7, 3);
  Params p = DefaultParams();
  Mat(p, Material::Metal).High = 200;
  auto r = Inspect(img, reg, p);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FlaggedPixels, 1);
  EXPECT_EQ(r->PerMaterial[3].Bright, 1);
  EXPECT_EQ(r->Filtered, 1);
  EXPECT_TRUE(r->Defects.empty());

  Mat(p, Material::Metal).Size = 1;
  r = Inspect(img, reg, p);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Defects.size(), 1u);
  const Defect want{Material::Metal, Polarity::Bright, 1, Rect{4, 3, 1, 1}, 4, 3, 230, 30, 230, kRuleInterval};
  EXPECT_EQ(r->Defects[0], want);
  EXPECT_EQ(r->Filtered, 0);
  EXPECT_EQ(r->PerMaterial[3].Pixels, 63);
  EXPECT_EQ(r->PerMaterial[3].Max, 230);
}

// Columns x0 and right of it become sr, with grey value(x).
void SrFrom(Image& img, Regions& reg, int64_t x0, uint8_t (*value)(int64_t)) {
  for (int64_t y = 0; y < img.Height; ++y)
    for (int64_t x = x0; x < img.Width; ++x) {
      reg.Material[y * img.Width + x] = 1;
      img.Pix[y * img.Width + x] = value(x);
    }
}

TEST(Inspect, StatisticsWithEveryMaterialSwitchedOff) {
  Image img = Flat(10, 4, 40);
  Regions reg = OneMaterial(10, 4, 0);
  SrFrom(img, reg, 5, [](int64_t x) -> uint8_t { return x % 2 ? 10 : 30; });
  Params p = DefaultParams();
  for (auto& m : p.Materials) {
    m.Enabled = false;
    m.High = 0;  // would flag everything if the material were judged
  }
  p.EdgeMargin = 1;
  auto r = Inspect(img, reg, p);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Defects.empty());
  EXPECT_EQ(r->FlaggedPixels, 0);
  EXPECT_EQ(r->EdgeIgnored, 8);  // columns 4 and 5
  const MaterialStats& sr = r->PerMaterial[1];
  EXPECT_EQ(sr.Pixels, 16);  // columns 6..9
  EXPECT_DOUBLE_EQ(sr.Mean, 20);
  EXPECT_DOUBLE_EQ(sr.Std, 10);
  EXPECT_EQ(sr.Min, 10);
  EXPECT_EQ(sr.Max, 30);
  EXPECT_EQ(r->PerMaterial[2], MaterialStats{});
}

// Tile counts and tile mean ranges are reported only for a material whose tile rules are on,
// although the tile reference covers every material once any rule is on.
TEST(Inspect, TileStatisticsOnlyWhereTileRulesAreActive) {
  Image img = Flat(40, 20, 100);
  Regions reg = OneMaterial(40, 20, 0);
  SrFrom(img, reg, 20, [](int64_t) -> uint8_t { return 60; });
  struct Case {
    const char* name;
    bool abs, pct;  // tile rules of sr
  } cases[] = {{"abs", true, false}, {"pct", false, true}, {"none", false, false}};
  for (const auto& c : cases) {
    Params p = DefaultParams();
    for (auto& m : p.Materials) m.Enabled = true;
    p.TileSize = 16;
    p.Materials[1].Abs.Enabled = c.abs;
    p.Materials[1].Pct.Enabled = c.pct;
    auto r = Inspect(img, reg, p);
    ASSERT_TRUE(r) << c.name;
    const MaterialStats& base = r->PerMaterial[0];
    const MaterialStats& sr = r->PerMaterial[1];
    EXPECT_EQ(base.Tiles, 0) << c.name;
    EXPECT_EQ(base.TileMeanMin, 0) << c.name;
    EXPECT_EQ(base.TileMeanMax, 0) << c.name;
    if (c.abs || c.pct) {
      EXPECT_GT(sr.Tiles, 0) << c.name;
      EXPECT_DOUBLE_EQ(sr.TileMeanMin, 60) << c.name;
      EXPECT_DOUBLE_EQ(sr.TileMeanMax, 60) << c.name;
    } else {
      EXPECT_EQ(sr.Tiles, 0) << c.name;
      EXPECT_EQ(sr.TileMeanMax, 0) << c.name;
    }
  }
}

TEST(Inspect, StatisticsFollowTheBackgroundWhenItIsActive) {
  // A steep ramp: raw values spread widely, residuals from the local median hardly at all.
  Image img = Flat(60, 9, 0);
  for (int64_t y = 0; y < 9; ++y)
    for (int64_t x = 0; x < 60; ++x) img.Pix[y * 60 + x] = static_cast<uint8_t>(30 + 3 * x);
  Params p = DefaultParams();
  p.BackgroundRadius = 2;
  p.Materials[1].LocalBackground = false;
  Regions reg = OneMaterial(60, 9, 3);
  for (int64_t x = 0; x < 60; ++x) reg.Material[x] = 1;  // row 0: sr, judged on raw values
  auto r = Inspect(img, reg, p);
  ASSERT_TRUE(r);
  const MaterialStats& metal = r->PerMaterial[3];
  EXPECT_EQ(metal.Pixels, 480);
  EXPECT_DOUBLE_EQ(metal.Mean, 30 + 3 * 29.5);
  EXPECT_LT(metal.Std, 2);
  EXPECT_GT(metal.Min, 100);  // corrected values stay near the mean level
  EXPECT_LT(metal.Max, 140);
  const MaterialStats& sr = r->PerMaterial[1];
  EXPECT_EQ(sr.Pixels, 60);
  EXPECT_GT(sr.Std, 50);
  EXPECT_EQ(sr.Min, 30);
  EXPECT_EQ(sr.Max, 207);
}

TEST(Inspect, ExcludedPixelsAreNeverFlaggedAndCountedOnce) {
  Image img = Flat(12, 12, 250);
  Regions reg = OneMaterial(12, 12, 3);
  reg.Skip.assign(144, 0);
  reg.Skip[5 * 12 + 5] = 1;  // inside the band of its own edge too
  Params p = DefaultParams();
  Mat(p, Material::Metal).High = 200;
  Mat(p, Material::Metal).Size = 1;
  p.EdgeMargin = 1;
  auto r = Inspect(img, reg, p);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->EdgeIgnored, 9);
  EXPECT_EQ(r->FlaggedPixels, 144 - 9);
  ASSERT_EQ(r->Defects.size(), 1u);
  EXPECT_EQ(r->Defects[0].Area, 144 - 9);
  EXPECT_EQ(r->PerMaterial[3].Pixels, 135);
}

TEST(Inspect, DefectsSortByAreaThenTopThenLeft) {
  // Dark metal groups: two of area 2 in row 6, one of area 2 in row 1 on the right, one of 3.
  Image img = Flat(16, 10, 120);
  for (int64_t i : {6 * 16 + 9, 6 * 16 + 10, 6 * 16 + 2, 6 * 16 + 3, 1 * 16 + 13, 1 * 16 + 14, 8 * 16 + 5,
                    8 * 16 + 6, 8 * 16 + 7})
    img.Pix[i] = 20;
  img.Pix[0] = 250;  // a bright defect of area 1 comes last
  Params p = DefaultParams();
  Mat(p, Material::Metal).Low = 50;
  Mat(p, Material::Metal).High = 200;
  Mat(p, Material::Metal).Size = 1;
  auto r = Inspect(img, OneMaterial(16, 10, 3), p);
  ASSERT_TRUE(r);
  std::vector<std::tuple<int64_t, int64_t, int64_t>> got;
  for (const auto& d : r->Defects) got.emplace_back(d.Area, d.BBox.Y, d.BBox.X);
  EXPECT_EQ(got, (std::vector<std::tuple<int64_t, int64_t, int64_t>>{
                     {3, 8, 5}, {2, 1, 13}, {2, 6, 2}, {2, 6, 9}, {1, 0, 0}}));
  EXPECT_EQ(r->PerMaterial[3].Dark, 9);
  EXPECT_EQ(r->PerMaterial[3].Bright, 1);
}

// A scene with every step switched on: four materials, band, skip, background, smoothed tiles.
struct Scene {
  Image img;
  Regions reg;
  Params params;
};

Scene BusyScene(int64_t w, int64_t h) {
  Scene s{Image{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))},
          Regions{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h)), std::vector<uint8_t>(static_cast<size_t>(w * h))},
          DefaultParams()};
  uint32_t r = 12345;
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      r = r * 1664525u + 1013904223u;
      const int64_t i = y * w + x;
      const uint8_t m = static_cast<uint8_t>((x / 23 + (y / 17) * 3) % 4);
      s.reg.Material[i] = m;
      int v = 40 + 45 * m + static_cast<int>(x / 8) % 20 + static_cast<int>(r >> 29);
      if ((r >> 12) % 157 == 0) v += 70;
      if ((r >> 12) % 211 == 1) v -= 35;
      s.img.Pix[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
      s.reg.Skip[i] = x > w - 9 && y < 11;
    }
  s.params.EdgeMargin = 1;
  s.params.BackgroundRadius = 3;
  s.params.TileSize = 32;
  s.params.TileSmooth = true;
  for (int m = 0; m < kMaterials; ++m) {
    auto& mp = s.params.Materials[m];
    mp.Enabled = true;
    mp.Low = 20 + 45 * m;
    mp.High = 85 + 45 * m;
    mp.Size = 2;
    mp.Abs = TileRule{true, 25, 18, 1, 2};
    mp.Pct = TileRule{m % 2 == 0, 30, 20, 2, 1};
    mp.LocalBackground = m != 2;
  }
  return s;
}

TEST(Inspect, SameReportWithOneOrManyWorkers) {
  const Scene s = BusyScene(181, 133);
  auto run = [&](int n) {
    common::ScopedWorkers w(n);
    return Inspect(s.img, s.reg, s.params);
  };
  const auto one = run(1);
  ASSERT_TRUE(one);
  EXPECT_GT(one->Defects.size(), 20u);
  EXPECT_GT(one->Filtered, 0);
  for (int n : {2, 5, 16}) {
    const auto many = run(n);
    ASSERT_TRUE(many);
    EXPECT_EQ(*one, *many) << n << " workers";
  }
}

}  // namespace
}  // namespace quev::inspect
