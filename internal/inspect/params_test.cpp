#include "inspect/params.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quev::inspect {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

MaterialParams& Mat(Params& p, Material m) { return p.Materials[static_cast<int>(m)]; }

TEST(Params, DefaultsRunOnlyTheFullIntervalOfSrAndMetal) {
  Params p = DefaultParams();
  EXPECT_TRUE(p.Validate());
  EXPECT_EQ(p.TileSize, 400);
  for (int i = 0; i < kMaterials; ++i) {
    const auto& m = p.Materials[i];
    EXPECT_EQ(m.Enabled, i == 1 || i == 3) << i;
    EXPECT_EQ(m.Low, 0);
    EXPECT_EQ(m.High, 255);
    EXPECT_EQ(m.Size, 3);
    EXPECT_TRUE(m.LocalBackground);
    EXPECT_EQ(m.Abs, (TileRule{false, 30, 30, 3, 3}));
    EXPECT_EQ(m.Pct, (TileRule{false, 15, 15, 3, 3}));
  }
}

TEST(Params, ValidateReportsTheFirstFaultInItsWords) {
  using Edit = std::function<void(Params&)>;
  struct Case {
    const char* name;
    Edit edit;
    const char* want;  // empty: valid
  } cases[] = {
      {"margin -1", [](Params& p) { p.EdgeMargin = -1; }, "EdgeMargin=-1 非法：必须在 0..64"},
      {"margin 64", [](Params& p) { p.EdgeMargin = 64; }, ""},
      {"margin 65", [](Params& p) { p.EdgeMargin = 65; }, "EdgeMargin=65 非法：必须在 0..64"},
      {"radius 16", [](Params& p) { p.BackgroundRadius = 16; }, ""},
      {"radius 17", [](Params& p) { p.BackgroundRadius = 17; }, "BackgroundRadius=17 非法：必须在 0..16"},
      {"margin before radius", [](Params& p) { p.EdgeMargin = 65; p.BackgroundRadius = 17; },
       "EdgeMargin=65 非法：必须在 0..64"},
      {"tile 0", [](Params& p) { p.TileSize = 0; }, ""},
      {"tile 16", [](Params& p) { p.TileSize = 16; }, ""},
      {"tile 4096", [](Params& p) { p.TileSize = 4096; }, ""},
      {"tile 15", [](Params& p) { p.TileSize = 15; }, "TileSize=15 非法：必须是 0（默认 400）或在 16..4096"},
      {"tile 4097", [](Params& p) { p.TileSize = 4097; }, "TileSize=4097 非法：必须是 0（默认 400）或在 16..4096"},
      {"tile -400", [](Params& p) { p.TileSize = -400; }, "TileSize=-400 非法：必须是 0（默认 400）或在 16..4096"},
      {"off material unchecked",
       [](Params& p) { auto& m = Mat(p, Material::Open); m.Low = 300; m.High = -5; m.Size = 0; }, ""},
      {"open low 300",
       [](Params& p) { auto& m = Mat(p, Material::Open); m.Enabled = true; m.Low = 300; m.High = -5; m.Size = 0; },
       "材质 open：Low=300 超出 [0,255]"},
      {"high out", [](Params& p) { Mat(p, Material::Sr).High = 255.5; }, "材质 sr：High=255.5 超出 [0,255]"},
      {"low equals high", [](Params& p) { Mat(p, Material::Sr).Low = 100; Mat(p, Material::Sr).High = 100; }, ""},
      {"low above high", [](Params& p) { Mat(p, Material::Sr).Low = 200; Mat(p, Material::Sr).High = 100; },
       "材质 sr：Low=200 大于 High=100"},
      {"low nan", [](Params& p) { Mat(p, Material::Metal).Low = kNaN; }, "材质 metal：Low/High 不能为 NaN"},
      {"size 0", [](Params& p) { Mat(p, Material::Metal).Size = 0; }, "材质 metal：Size=0 必须 >= 1"},
      {"min area 0", [](Params& p) { Mat(p, Material::Metal).MinArea = 0; }, "材质 metal：MinArea=0 必须 >= 1"},
      {"abs bright 255.5", [](Params& p) { auto& r = Mat(p, Material::Metal).Abs; r.Enabled = true; r.Bright = 255.5; },
       "材质 metal：Abs.Bright=255.5 超出 [0,255]"},
      {"pct dark 1000", [](Params& p) { auto& r = Mat(p, Material::Metal).Pct; r.Enabled = true; r.Dark = 1000; }, ""},
      {"pct dark nan", [](Params& p) { auto& r = Mat(p, Material::Metal).Pct; r.Enabled = true; r.Dark = kNaN; },
       "材质 metal：Pct.Dark=NaN 必须是有限数"},
      {"abs bright +inf", [](Params& p) { auto& r = Mat(p, Material::Sr).Abs; r.Enabled = true; r.Bright = kInf; },
       "材质 sr：Abs.Bright=+Inf 必须是有限数"},
      {"pct dark -inf", [](Params& p) { auto& r = Mat(p, Material::Sr).Pct; r.Enabled = true; r.Dark = -kInf; },
       "材质 sr：Pct.Dark=-Inf 必须是有限数"},
      {"pct bright above 1000", [](Params& p) { auto& r = Mat(p, Material::Sr).Pct; r.Enabled = true; r.Bright = 1e21; },
       "材质 sr：Pct.Bright=1e+21 超出 [0,1000]"},
      {"zero rule with bad size",
       [](Params& p) { Mat(p, Material::Sr).Abs = TileRule{true, 0, 0, 0, 3}; }, "材质 sr：Abs.BrightSize=0 必须 >= 1"},
      {"zero rule switched off", [](Params& p) { Mat(p, Material::Sr).Abs = TileRule{false, 0, 0, 0, 3}; }, ""},
      {"dark size", [](Params& p) { Mat(p, Material::Sr).Pct = TileRule{true, 1, 1, 1, 0}; },
       "材质 sr：Pct.DarkSize=0 必须 >= 1"},
      {"bright before dark", [](Params& p) { Mat(p, Material::Sr).Abs = TileRule{true, -1, kNaN, 1, 1}; },
       "材质 sr：Abs.Bright=-1 超出 [0,255]"},
      {"abs before pct and interval",
       [](Params& p) {
         auto& m = Mat(p, Material::Sr);
         m.Low = 300;
         m.Pct = TileRule{true, 2000, 1, 1, 1};
         m.Abs = TileRule{true, 1, 1, 1, 0};
       },
       "材质 sr：Abs.DarkSize=0 必须 >= 1"},
      {"materials in order base first",
       [](Params& p) { Mat(p, Material::Metal).Size = 0; Mat(p, Material::Base).Enabled = true; Mat(p, Material::Base).MinArea = 0; },
       "材质 base：MinArea=0 必须 >= 1"},
  };
  for (const auto& c : cases) {
    Params p = DefaultParams();
    c.edit(p);
    auto s = p.Validate();
    if (*c.want == 0) {
      EXPECT_TRUE(s) << c.name << ": " << s.error().Message();
    } else {
      ASSERT_FALSE(s) << c.name;
      EXPECT_EQ(s.error().Message(), c.want) << c.name;
    }
  }
}

TEST(Params, NamesAndTileSize) {
  EXPECT_EQ(String(Material::Open), "open");
  EXPECT_EQ(String(static_cast<Material>(7)), "material(7)");
  EXPECT_EQ(RuleNames(6), (std::vector<std::string>{"abs", "pct"}));
  EXPECT_EQ(RuleNames(7), (std::vector<std::string>{"interval", "abs", "pct"}));
  EXPECT_TRUE(RuleNames(0).empty());
  Params p;
  p.TileSize = 0;
  EXPECT_EQ(p.tileSize(), 400);
  p.TileSize = -3;
  EXPECT_EQ(p.tileSize(), 400);
  p.TileSize = 17;
  EXPECT_EQ(p.tileSize(), 17);
}

}  // namespace
}  // namespace quev::inspect
