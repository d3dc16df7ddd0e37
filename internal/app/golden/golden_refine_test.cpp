// Source picture, design registration, the automatic Metal mask and the SR refinement.
#include "app/golden/golden_refine.hpp"

#include "app/golden/golden_fixture_test.hpp"
#include "golden/morph.hpp"

namespace quev::app::golden::testing {
namespace {

// A w x h picture of grey bg with the rectangles filled in order.
struct Fill {
  int64_t x0, y0, x1, y1;  // inclusive
  uint8_t v;
};
ImagePtr Picture(int64_t w, int64_t h, uint8_t bg, std::initializer_list<Fill> fills) {
  auto p = std::make_shared<core::GrayImage>(w, h);
  std::fill(p->Data.begin(), p->Data.end(), bg);
  for (const Fill& f : fills)
    for (int64_t y = f.y0; y <= f.y1; ++y)
      for (int64_t x = f.x0; x <= f.x1; ++x) p->Data[static_cast<size_t>(y * w + x)] = f.v;
  return p;
}
MaskPtr Box(int64_t w, int64_t h, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  g::Mask m = g::NewMask(w, h);
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t x = x0; x <= x1; ++x) m.Pix[static_cast<size_t>(y * w + x)] = 1;
  return Share(std::move(m));
}

TEST(GoldenGeometry, FailsOnMissingOrMismatchedInputs) {
  const ScenePtr scene = Board32();
  auto zero = std::make_shared<model::Scene>(*scene);
  zero->W = 0;
  const ImagePtr pic = goldenSourceImage(scene, 0, core::DefaultCaptureLight(), {});
  struct Case {
    ScenePtr scene;
    ImagePtr pic;
    std::string want;
  } cases[] = {
      {nullptr, pic, "golden: no scene"},
      {scene, nullptr, "golden: no reference picture"},
      {zero, pic, "golden: invalid scene size 0x24"},
      {scene, std::make_shared<const core::GrayImage>(30, 24), "golden: reference size 30x24 does not match design 32x24"},
  };
  for (const auto& c : cases) {
    auto geo = goldenBuildGeometry(c.scene, c.pic);
    ASSERT_FALSE(geo) << c.want;
    EXPECT_EQ(geo.error().Message(), c.want);
  }
  EXPECT_EQ(goldenSourceImage(nullptr, 0, core::DefaultCaptureLight(), {}), nullptr);
}

TEST(GoldenGeometry, ADesignWithoutSRFallsBackToTheDesignMetal) {
  const ScenePtr scene = MakeScene(32, 24, [](int64_t x, int64_t y) -> uint8_t {
    return x >= 8 && x < 20 && y >= 6 && y < 16 ? core::kMaterialMetal : core::kMaterialBase;
  });
  const ImagePtr pic = goldenSourceImage(scene, 0, core::DefaultCaptureLight(), {});
  auto geo = goldenBuildGeometry(scene, pic);
  ASSERT_TRUE(geo);
  EXPECT_EQ((*geo)->srReal->Count(), 0);
  EXPECT_EQ((*geo)->srPic->Count(), 0);
  const autoMetal am = goldenAutoMetal(pic, *geo);
  EXPECT_TRUE(am.fallback);
  EXPECT_EQ(std::tie(am.lo, am.hi, am.out), std::make_tuple(128, 255, false));
  EXPECT_TRUE(am.mask->Equal(*(*geo)->metalReal));
  EXPECT_NE(am.mask, (*geo)->metalReal);  // a copy
  EXPECT_TRUE(goldenAutoMetal(nullptr, *geo).fallback);
}

TEST(GoldenAutoMetal, RangeFollowsWhichClassIsBrighter) {
  const int64_t w = 40, h = 30;
  auto geo = std::make_shared<goldenGeometry>();
  geo->metalReal = Box(w, h, 0, 0, 19, h - 1);
  geo->srReal = Box(w, h, 20, 0, w - 1, h - 1);
  struct Case {
    uint8_t metal, sr;
    bool fallback;
    int lo, hi;
  } cases[] = {
      {200, 40, false, 120, 255},  // brighter metal: T..255
      {40, 200, false, 0, 119},    // darker metal: 0..T-1
      {100, 97, true, 128, 255},   // too little contrast
      {100, 96, false, 98, 255},   // exactly 4 apart
  };
  for (const auto& c : cases) {
    const ImagePtr pic = Picture(w, h, 0, {{0, 0, 19, h - 1, c.metal}, {20, 0, w - 1, h - 1, c.sr}});
    const autoMetal am = goldenAutoMetal(pic, geo);
    EXPECT_EQ(am.fallback, c.fallback) << int(c.metal);
    EXPECT_EQ(std::tie(am.lo, am.hi), std::tie(c.lo, c.hi)) << int(c.metal);
    EXPECT_FALSE(am.out);
    EXPECT_TRUE(am.mask->Equal(*geo->metalReal)) << int(c.metal);
  }
}

TEST(GoldenRefineSR, TheCoreMustHold100Pixels) {
  // A design rectangle off the border, the picture's SR grey one pixel wider on each side.
  struct Case {
    int64_t dw, dh;
    bool refined;
  } cases[] = {{25, 27, false}, {26, 26, true}};
  for (const auto& c : cases) {
    const int64_t w = 60, h = 60, x0 = 15, y0 = 15;
    const MaskPtr design = Box(w, h, x0, y0, x0 + c.dw - 1, y0 + c.dh - 1);
    ASSERT_EQ(g::Erode(*design, 8).Count(), c.refined ? 100 : 99);
    const ImagePtr pic = Picture(w, h, 0, {{x0 - 1, y0 - 1, x0 + c.dw, y0 + c.dh, 100}});
    const MaskPtr r = goldenRefineSR(pic, design);
    EXPECT_NE(r, design);
    EXPECT_EQ(r->Count(), c.refined ? (c.dw + 2) * (c.dh + 2) : c.dw * c.dh) << c.dw;
    // The snapped mask never leaves the design.
    EXPECT_TRUE(goldenSnapSR(pic, design)->Equal(*design));
  }
  EXPECT_EQ(goldenRefineSR(nullptr, nullptr), nullptr);
  EXPECT_EQ(goldenSnapSR(nullptr, nullptr), nullptr);
  const MaskPtr small = Box(4, 4, 0, 0, 1, 1);
  EXPECT_TRUE(goldenRefineSR(nullptr, small)->Equal(*small));
  EXPECT_TRUE(goldenRefineSR(Picture(5, 4, 0, {}), small)->Equal(*small));
}

TEST(GoldenRefineSR, TheCandidateMustKeep70To130PercentOfTheDesign) {
  // Design: 200 x 20 (4000 pixels) at 10..209, 10..29; its core is 184 x 4 in rows 18..21.
  const int64_t w = 220, h = 44;
  const MaskPtr design = Box(w, h, 10, 10, 209, 29);
  const uint8_t sr = 100;
  struct Case {
    const char* name;
    std::vector<Fill> fills;
    bool accepted;
  } cases[] = {
      // Rows 10..15 dark leave 14 rows = 2800 (70 %); 20 more dark pixels in two rows: 69.5 %.
      {"70 %", {{10, 10, 209, 29, sr}, {10, 10, 209, 15, 0}}, true},
      {"69 %", {{10, 10, 209, 29, sr}, {10, 10, 209, 15, 0}, {30, 16, 49, 17, 0}}, false},
      // Six more rows above: 5200 (130 %); a 20 x 2 bump on top: 130.5 %.
      {"130 %", {{10, 4, 209, 29, sr}}, true},
      {"131 %", {{10, 4, 209, 29, sr}, {30, 2, 49, 3, sr}}, false},
  };
  for (const auto& c : cases) {
    auto pic = std::make_shared<core::GrayImage>(w, h);
    for (const Fill& f : c.fills)
      for (int64_t y = f.y0; y <= f.y1; ++y)
        for (int64_t x = f.x0; x <= f.x1; ++x) pic->Data[static_cast<size_t>(y * w + x)] = f.v;
    const MaskPtr r = goldenRefineSR(pic, design);
    EXPECT_EQ(!r->Equal(*design), c.accepted) << c.name;
  }
}

TEST(GoldenStats, MeanAndSpreadOverAMask) {
  const std::vector<uint8_t> data{10, 20, 30, 40};
  g::Mask m = g::NewMask(2, 2);
  EXPECT_FALSE(goldenMaskMean(data, 2, 2, &m).found);
  const refineStat none = refineStats(data, 2, 2, m);
  EXPECT_EQ(std::tie(none.mean, none.std), std::make_tuple(0.0, 0.0));
  m.Pix = {1, 0, 1, 0};
  const maskMean mm = goldenMaskMean(data, 2, 2, &m);
  EXPECT_TRUE(mm.found);
  EXPECT_DOUBLE_EQ(mm.mean, 20);
  const refineStat st = refineStats(data, 2, 2, m);
  EXPECT_DOUBLE_EQ(st.mean, 20);
  EXPECT_DOUBLE_EQ(st.std, 10);
  EXPECT_FALSE(goldenMaskMean(std::span(data).first(3), 2, 2, &m).found);  // too few bytes
  EXPECT_FALSE(goldenMaskMean(data, 2, 2, nullptr).found);
}

}  // namespace
}  // namespace quev::app::golden::testing
