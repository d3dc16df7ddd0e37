// The focus sub-tabs, the matching defects, the tint's conditions and its packing.
#include "app/defect/focus.hpp"
#include "app/defect/focus_tint.hpp"

#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"
#include "ui/pack.hpp"
#include "ui/testhelper/marked_pack.hpp"

namespace quev::app::defect {
namespace {

using quev::golden::Mask;
using quev::golden::Target;
using testing::CountingPanel;
using testing::DefectTest;

inspect::Defect D(inspect::Material m, inspect::Polarity p) {
  inspect::Defect d;
  d.Material = m;
  d.Polarity = p;
  return d;
}

// 3 metal (2 bright, 1 dark) and 5 sr (all dark) defects, interleaved, and one on base.
std::shared_ptr<const inspect::Report> MixedReport() {
  using M = inspect::Material;
  using P = inspect::Polarity;
  auto r = std::make_shared<inspect::Report>();
  r->Defects = {D(M::Sr, P::Dark),     D(M::Metal, P::Bright), D(M::Sr, P::Dark), D(M::Metal, P::Dark),
                D(M::Base, P::Bright), D(M::Sr, P::Dark),      D(M::Sr, P::Dark), D(M::Metal, P::Bright),
                D(M::Sr, P::Dark)};
  return r;
}

std::shared_ptr<Mask> FullMask(int64_t w, int64_t h) {
  auto m = std::make_shared<Mask>();
  m->W = w;
  m->H = h;
  m->Pix.assign(static_cast<size_t>(w * h), 1);
  return m;
}

std::array<uint8_t, 4> Px(const ui::RGBABuffer& rgba, size_t i) {
  return {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
}

TEST(PackGrayTint, BlendsInsideTheMaskAndPacksGreyOutsideOrForAMaskOfAnotherSize) {
  core::GrayImage img{2, 1, {100, 100}};
  Mask half{2, 1, {1, 0}};
  Mask shortMask{1, 1, {1}};
  Mask broken{2, 1, {1}};
  struct Case {
    const char* name;
    const Mask* mask;
    int percent;
    std::array<uint8_t, 3> col;
    std::array<uint8_t, 4> first;
  } cases[] = {
      {"metal", &half, 35, focusColor(Target::Metal), {154, 65, 154, 255}},
      {"sr", &half, 35, focusColor(Target::SR), {65, 135, 65, 255}},
      {"clamped above 100", &half, 250, {255, 0, 255}, {255, 0, 255, 255}},
      {"clamped below 0", &half, -5, {255, 0, 255}, {100, 100, 100, 255}},
      {"one pixel short", &shortMask, 35, {255, 0, 255}, {100, 100, 100, 255}},
      {"invalid", &broken, 35, {255, 0, 255}, {100, 100, 100, 255}},
      {"none", nullptr, 35, {255, 0, 255}, {100, 100, 100, 255}},
  };
  for (const auto& c : cases) {
    const auto out = PackGrayTint(img, c.mask, c.percent, c.col);
    ASSERT_EQ(out.size(), 8u) << c.name;
    EXPECT_EQ(Px(out, 0), c.first) << c.name;
    EXPECT_EQ(Px(out, 1), (std::array<uint8_t, 4>{100, 100, 100, 255})) << c.name;
  }
}

TEST(PackGrayTint, ParallelPackingEqualsThePixelRule) {
  // Large enough to be split over workers.
  const int64_t w = 700, h = 300;
  core::GrayImage img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  Mask m{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  for (size_t i = 0; i < img.Data.size(); ++i) {
    img.Data[i] = static_cast<uint8_t>(i * 7);
    m.Pix[i] = (i / 3) % 2 ? 9 : 0;
  }
  const std::array<uint8_t, 3> col{255, 0, 255};
  const auto out = PackGrayTint(img, &m, 35, col);
  ASSERT_EQ(out.size(), img.Data.size() * 4);
  for (size_t i = 0; i < img.Data.size(); ++i) {
    const int v = img.Data[i];
    for (int k = 0; k < 3; ++k) {
      const int want = m.Pix[i] ? (v * 65 + col[static_cast<size_t>(k)] * 35 + 50) / 100 : v;
      ASSERT_EQ(out[i * 4 + static_cast<size_t>(k)], want) << i;
    }
    ASSERT_EQ(out[i * 4 + 3], 255) << i;
  }
}

// The buffer comes from the pool unfilled: the tinted and the plain grey forms write every byte.
TEST(PackGrayTint, WritesEveryByteOfItsBuffer) {
  for (const int64_t w : {5, 700}) {
    const int64_t h = w == 5 ? 3 : 300;  // on the calling thread, then over the workers
    core::GrayImage img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
    Mask m{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
    for (size_t i = 0; i < img.Data.size(); ++i) {
      img.Data[i] = static_cast<uint8_t>(i * 7);
      m.Pix[i] = i % 2;
    }
    const Mask other{w, h - 1, std::vector<uint8_t>(static_cast<size_t>(w * (h - 1)), 1)};
    const struct {
      const char* name;
      const Mask* mask;
    } cases[] = {{"tinted", &m}, {"a mask of another size", &other}, {"no mask", nullptr}};
    for (const auto& c : cases) {
      auto pack = [&] { return PackGrayTint(img, c.mask, 35, {255, 0, 255}); };
      EXPECT_EQ(ui::testing::UnwrittenBytes(img.Data.size() * 4, pack), "") << c.name << " " << w;
    }
  }
}

TEST_F(DefectTest, SubTabsCountTheReportsMetalAndSrDefects) {
  CountingPanel& p = Make("teach");
  SubTabList t = p.SubTabs();
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].Label, "Metal");
  EXPECT_EQ(t.items[1].Label, "SR");
  EXPECT_EQ(t.items[0].Color, 0xffff00ffu);
  EXPECT_EQ(t.items[1].Color, 0xff00c800u);
  p.lastReport = MixedReport();
  p.focus.target = Target::SR;
  t = p.SubTabs();
  EXPECT_EQ(t.items[0].Label, "Metal (3)");
  EXPECT_EQ(t.items[1].Label, "SR (5)");
  EXPECT_EQ(t.selected, 1);
  EXPECT_TRUE(Make("studio").SubTabs().items.empty());
}

TEST_F(DefectTest, SelectingASubTabSwitchesTheFocusOnce) {
  struct Case {
    const char* name;
    const char* profile;
    int index;
    bool withTest;
    Target want;
    const char* hint;
    int views;
  } cases[] = {
      {"sr with a test image", "teach", 1, true, Target::SR, "Switched to SR", 1},
      {"sr without one", "teach", 1, false, Target::SR, "Switched to SR", 0},
      {"the selected tab", "teach", 0, true, Target::Metal, "", 0},
      {"index 2", "teach", 2, true, Target::Metal, "", 0},
      {"index -1", "teach", -1, true, Target::Metal, "", 0},
      {"synthesis", "studio", 1, true, Target::Metal, "", 0},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make(c.profile);
    p.lastReport = MixedReport();
    if (c.withTest) p.test = std::make_shared<core::GrayImage>(core::GrayImage{1, 1, {0}});
    p.focusRows();
    p.um.frame = ui::FrameTool(ui::FramePolygon);
    p.um.frame.Pointer(ui::PointerEvent{.Kind = ui::PointerPress, .X = 3, .Y = 4});
    const bool busy = p.um.frame.Busy();
    p.SelectSubTab(c.index);
    EXPECT_EQ(p.focus.target, c.want) << c.name;
    EXPECT_EQ(app->hint, c.hint) << c.name;
    EXPECT_EQ(p.views, c.views) << c.name;
    const bool switched = c.want != Target::Metal;
    EXPECT_EQ(p.focusCache.ok, !switched) << c.name;
    EXPECT_EQ(p.um.frame.Busy(), busy && !switched) << c.name;
  }
}

TEST_F(DefectTest, FocusRowsScanAReportOncePerReportTargetAndPolarity) {
  CountingPanel& p = Make("teach");
  EXPECT_TRUE(p.focusRows().empty());
  p.lastReport = MixedReport();
  EXPECT_EQ(p.focusRows(), (std::vector<int>{1, 3, 7}));
  // A changed cache entry shows that later frames do not scan again.
  p.focusCache.idx = {42};
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(p.focusRows(), std::vector<int>{42});
  struct Step {
    const char* name;
    Target target;
    focusPolarity pol;
    bool newReport;
    std::vector<int> want;
  } steps[] = {
      {"dark", Target::Metal, focusDark, false, {3}},
      {"bright", Target::Metal, focusBright, false, {1, 7}},
      {"sr", Target::SR, focusAll, false, {0, 2, 5, 6, 8}},
      {"sr bright", Target::SR, focusBright, false, {}},
      {"new report", Target::SR, focusBright, true, {9}},
  };
  for (const auto& s : steps) {
    p.focus = {s.target, s.pol};
    if (s.newReport) {
      auto r = std::make_shared<inspect::Report>(*MixedReport());
      r->Defects.push_back(D(inspect::Material::Sr, inspect::Polarity::Bright));
      p.lastReport = r;
    }
    EXPECT_EQ(p.focusRows(), s.want) << s.name;
  }
}

TEST_F(DefectTest, TheTintNeedsTheTestViewAReadyFullBoardAUsableAlignmentAndAWholeMask) {
  enum Align { noFlow, off, done };
  struct Case {
    const char* name;
    const char* view;
    bool board, ready, empty;
    Align align;
    int64_t maskW;  // the model is 100 x 100; 0: no mask
    Target target;
    bool on;
    const char* note;
  } cases[] = {
      {"metal", "test", true, true, false, noFlow, 100, Target::Metal, true,
       "Target Metal: the magenta highlight is the inspection area built from the golden board (70 pixels, Padding, "
       "SR inset and UserMask already removed)."},
      {"sr", "test", true, true, false, done, 100, Target::SR, true,
       "Target SR: the green highlight is the inspection area built from the golden board (30 pixels, Padding, SR "
       "inset and UserMask already removed)."},
      {"golden view", "golden", true, true, false, noFlow, 100, Target::Metal, false, nullptr},
      {"diff view", "diff", true, true, false, noFlow, 100, Target::Metal, false, nullptr},
      {"no board", "test", false, true, false, noFlow, 100, Target::Metal, false, nullptr},
      {"not ready", "test", true, false, false, noFlow, 100, Target::Metal, false, nullptr},
      {"empty board", "test", true, true, true, noFlow, 100, Target::Metal, false, nullptr},
      {"alignment not done", "test", true, true, false, off, 100, Target::Metal, false, nullptr},
      {"no mask", "test", true, true, false, noFlow, 0, Target::Metal, false, nullptr},
      // On, but the packing leaves a view of another size untinted.
      {"mask of another size", "test", true, true, false, noFlow, 99, Target::SR, true,
       "Target SR: the green highlight is the inspection area built from the golden board (30 pixels, Padding, SR "
       "inset and UserMask already removed)."},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("teach");
    p.viewKind = c.view;
    p.focus.target = c.target;
    if (c.align == noFlow) app->align.reset();
    if (c.align == done) {
      app->align->modelLoaded(app->Scene);
      app->align->SetRois({{"A", 10, 10, 20, 20}, {"B", 60, 60, 20, 20}});
      ASSERT_TRUE(app->align->Arm());
      auto out = std::make_shared<AlignOutcome>();
      out->Rev = app->align->Rev;
      out->Usable = true;
      out->GoldenRev = 5;
      p.alignData.alignOut = out;
    }
    if (c.board) {
      auto& b = Board();
      b.ready = c.ready;
      b.empty = c.empty;
      auto d = std::make_shared<gb::goldenDerived>();
      d->metalPx = 70;
      d->srPx = 30;
      if (c.maskW > 0) {
        d->metalInspect = FullMask(c.maskW, 100);
        d->sr = FullMask(c.maskW, 100);
      }
      b.derived = d;
    }
    const tintSpec t = p.focusTint();
    EXPECT_EQ(t.on(), c.on) << c.name;
    const tintKey k = p.focusTintKey();
    EXPECT_EQ(k, (tintKey{c.on, c.target, c.on ? 1u : 0u})) << c.name;
    const std::string name = c.target == Target::SR ? "SR" : "Metal";
    const std::string off = "Target " + name +
                            ". Once the golden board is built and the alignment is done, its inspection area is "
                            "highlighted here.";
    EXPECT_EQ(p.SubTabNote(), c.note ? std::string(c.note) : off) << c.name;
    core::GrayImage img{100, 100, std::vector<uint8_t>(100 * 100, 100)};
    const auto packed = pack(t, img);
    const std::array<uint8_t, 4> want =
        !c.on || c.maskW != 100 ? std::array<uint8_t, 4>{100, 100, 100, 255}
              : (c.target == Target::SR ? std::array<uint8_t, 4>{65, 135, 65, 255}
                                        : std::array<uint8_t, 4>{154, 65, 154, 255});
    EXPECT_EQ(Px(packed, 5050), want) << c.name;
  }
}

}  // namespace
}  // namespace quev::app::defect
