// The defect-page colour and inspection steps, the palette and selection steps and the product,
// defaults and edge-margin steps on the real pages, headless with synchronous jobs: clean walks,
// the faults each check must name, and the small computations behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/defect/defect_panel.hpp"
#include "app/selftest.hpp"
#include "app/selftest/defect_values.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/step_fixture_test.hpp"
#include "core/material.hpp"

namespace quev::app::selftest {
namespace {

using defect::DefectPanel;
using mkref::Size;

// One built state and the start of the first error it must record ("" for none).
struct faultCase {
  const char* name;
  const char* profile;
  std::set<std::string> steps;
  std::function<void(Selftest&)> fault;
  std::string want;
  std::string also = {};  // a later part of the error
  std::function<void(Selftest&)> after = {};  // what else the walk must have left
};

template <Size S>
class DefectSteps : public testing::StepWalk<S> {
 protected:
  static DefectPanel& page(Selftest& st) { return *defectPage(st); }
  // The step's enter action followed by more on the walk.
  static void afterEnter(Selftest& st, std::string_view name, std::function<void(Selftest&)> more) {
    testing::StepWalk<S>::AfterEnter(st, name, [&st, more](App&) { more(st); });
  }
  static void beforeCheck(Selftest& st, std::string_view name, std::function<void(Selftest&)> more) {
    testing::StepWalk<S>::BeforeCheck(st, name, std::move(more));
  }
  static selftestStep& step(Selftest& st, std::string_view name) { return testing::StepWalk<S>::StepOf(st, name); }

  void RunCases(const std::vector<faultCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Selftest& st = this->Start(c.profile, c.steps);
      c.fault(st);
      this->Run();
      if (c.want.empty()) {
        EXPECT_EQ(st.errors, std::vector<std::string>{});
        continue;
      }
      ASSERT_FALSE(st.errors.empty());
      EXPECT_TRUE(st.errors[0].starts_with(c.want)) << st.errors[0];
      EXPECT_NE(st.errors[0].find(c.also, c.want.size()), std::string::npos) << st.errors[0];
      if (c.after) c.after(st);
    }
  }
};

// The colour, palette and selection steps walk the small sample; the inspection, product,
// defaults and edge steps the demo board, whose fixed counts are meant for a full board.
using DefectSmall = DefectSteps<Size::Small>;
using DefectDemo = DefectSteps<Size::Demo>;
using DefectTiny = DefectSteps<Size::Tiny>;

const std::set<std::string> kStudioSteps = {
    "load",          "defect-color-red", "defect-color-green", "defect-color-blue", "palette-caps",
    "palette-focus", "palette-focus-off", "select-setup",      "select-pick",       "select-ctrl",
    "select-rect",   "select-edit",       "select-caps"};

const std::set<std::string> kTeachSteps = {
    "load",          "teach-legacy",      "defect-params-dialog", "inspect-good",     "inspect-overkill",
    "inspect-size",  "inspect-miss",      "inspect-relearn",      "palette-caps",     "palette-focus",
    "palette-focus-off", "defaults-detected", "edge-margin-off",  "edge-margin-on"};

TEST_F(DefectSmall, StudioColourPaletteAndSelectionPass) {
  Selftest& st = Start("studio", kStudioSteps);
  ASSERT_EQ(st.steps.size(), kStudioSteps.size());
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  const char* sums[] = {"redSum", "greenSum", "blueSum"};
  const char* colours[] = {"defect-color-red", "defect-color-green", "defect-color-blue"};
  for (int c = 0; c < 3; ++c)
    for (int b = 0; b < 3; ++b) {
      const double v = r[colours[c]][sums[b]].get<double>();
      if (b == c) {
        EXPECT_GT(v, 0) << colours[c] << " " << sums[b];
      } else {
        EXPECT_EQ(v, 0) << colours[c] << " " << sums[b];
      }
    }
  EXPECT_EQ(r["palette-caps"]["profile"], "studio");
  EXPECT_EQ(r["palette-caps"]["light"], "rect");
  EXPECT_EQ(r["palette-caps"]["defect"], "pick,rect,ellipse,polygon");
  EXPECT_GT(r["palette-focus"]["widthFocus"].get<double>() - r["palette-focus"]["widthBefore"].get<double>(), 600);
  EXPECT_EQ(r["select-pick"]["selected"], 1);
  EXPECT_EQ(r["select-ctrl"]["selected"], 2);
  EXPECT_EQ(r["select-rect"]["selected"], 1);
  EXPECT_EQ(r["select-edit"]["selectedBefore"], 1);
  EXPECT_EQ(r["select-edit"]["editedAfter"], 1);
  EXPECT_EQ(r["select-caps"]["defect"], "pick,rect,ellipse,polygon");
  // A is left edited, B and C as placed, nothing selected and no tool.
  DefectPanel& p = page(st);
  ASSERT_EQ(p.strokes.size(), 3u);
  EXPECT_EQ(p.strokes[0].gv->DeltaGv, 4);
  EXPECT_EQ(p.strokes[1].gv->DeltaGv, 80);
  EXPECT_TRUE(p.sel.set.empty());
  EXPECT_EQ(p.PaletteTool(), ui::PaletteNone);
  EXPECT_FALSE(app->focusView);
}

TEST_F(DefectDemo, StudioProductStepsPass) {
  Selftest& st = Start("studio", {"load", "product-variation", "product-off", "product-on"});
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  EXPECT_LT(r["product-off"]["srRmsDelta"].get<double>(), 1e-9);
  EXPECT_GE(r["product-on"]["srRmsDelta"].get<double>(), 0.05);
  EXPECT_EQ(r["product-on"]["seed"], 1);
  EXPECT_EQ(page(st).productOpts, core::DefaultProductOptions());
}

TEST_F(DefectDemo, TeachInspectionDefaultsAndEdgePass) {
  Selftest& st = Start("teach", kTeachSteps);
  ASSERT_EQ(st.steps.size(), kTeachSteps.size());
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  DefectPanel& p = page(st);
  EXPECT_EQ(r["defect-params-dialog"]["paramsDialog"], true);
  EXPECT_TRUE(r["inspect-good"]["metalRange"].get<std::string>().starts_with("["));
  EXPECT_GT(r["inspect-overkill"]["overkillDefects"].get<int64_t>(), 1);
  EXPECT_EQ(r["inspect-size"]["largeSizeDefects"].get<int64_t>() + r["inspect-size"]["filtered"].get<int64_t>(),
            r["inspect-size"]["smallSizeDefects"].get<int64_t>());
  EXPECT_EQ(r["inspect-miss"]["flagged"], 0);
  EXPECT_GT(r["inspect-miss"]["drawnDiffSum"].get<int64_t>(), 0);
  EXPECT_GE(r["inspect-relearn"]["hitDefects"].get<int64_t>(), 1);
  EXPECT_EQ(r["palette-caps"]["profile"], "teach");
  EXPECT_EQ(r["palette-caps"]["align"], "pick,rect");
  EXPECT_EQ(r["defaults-detected"]["autoStrokes"], 10);
  EXPECT_GE(r["defaults-detected"]["detected"].get<int64_t>(), 9);
  // The ragged copper edges: findings without the margin that the margin removes.
  EXPECT_GT(r["edge-margin-off"]["defectsWithoutMargin"].get<int64_t>(), 20);
  EXPECT_LE(r["edge-margin-on"]["defectsWithMargin"].get<int64_t>(), 20);
  for (const auto& par : p.inspectParams) EXPECT_EQ(par.EdgeMargin, 6);
  EXPECT_TRUE(p.learned[0]);
}

// A report of the given counts in place of the page's last one.
std::shared_ptr<const inspect::Report> reportOf(int64_t flagged, int64_t srPixels, int64_t metalPixels, size_t defects) {
  auto r = std::make_shared<inspect::Report>();
  r->FlaggedPixels = flagged;
  r->PerMaterial[1].Pixels = srPixels;
  r->PerMaterial[3].Pixels = metalPixels;
  r->PerMaterial[0].Pixels = 999999;  // base is not enabled
  for (size_t i = 0; i < defects; ++i) r->Defects.push_back(inspect::Defect{inspect::Material::Sr, {}, 1, {0, 0, 1, 1}});
  return r;
}

// A report with a box on the first `hit` automatic strokes and `extra` boxes elsewhere.
std::shared_ptr<const inspect::Report> autoHits(Selftest& st, int hit, int extra) {
  auto r = std::make_shared<inspect::Report>();
  int n = 0;
  for (const auto& e : defectPage(st)->strokes) {
    if (!e.isAuto || ++n > hit) continue;
    const auto x = static_cast<int64_t>(e.gv->X), y = static_cast<int64_t>(e.gv->Y);
    r->Defects.push_back(inspect::Defect{inspect::Material::Sr, {}, 4, {x - 1, y - 1, 2, 2}});
  }
  for (int i = 0; i < extra; ++i) r->Defects.push_back(inspect::Defect{inspect::Material::Sr, {}, 4, {i * 3, 0, 1, 1}});
  return r;
}

TEST_F(DefectSmall, ChecksNameTheFault) {
  RunCases({
      {"colourless block 0", "studio", {"load", "defect-color-red", "defect-color-green"},
       [](Selftest& st) { afterEnter(st, "defect-color-red", [](Selftest& t) { page(t).strokes[0].gv->HasColor = false; }); },
       "defect-color-green: colour block 0 sum ", ", want 0"},
      {"focus view already on", "studio", {"load", "palette-focus"},
       [](Selftest& st) { st.a.focusView = true; }, "palette-focus: palette-focus: focusView is false"},
      {"edit on every stroke", "studio",
       {"load", "select-setup", "select-pick", "select-ctrl", "select-rect", "select-edit"},
       [](Selftest& st) {
         afterEnter(st, "select-edit", [](Selftest& t) {
           for (auto& e : page(t).strokes) {
             e.gv->DeltaGv = 4;
             e.gv->Radius = 1;
           }
         });
       },
       "select-edit: select-edit: stroke B changed (dGV 4, radius 1)"},
      {"Ctrl held for the rect", "studio",
       {"load", "select-setup", "select-pick", "select-ctrl", "select-rect"},
       [](Selftest& st) {
         selftestStep& s = step(st, "select-rect");
         s.input = [in = s.input](Selftest& t) { return withCtrl(in(t)); };
       },
       "select-rect: select-rect: selection 2, want stroke A only"},
      {"one stroke for select-ctrl", "studio", {"load", "select-ctrl"},
       [](Selftest& st) { afterEnter(st, "select-ctrl", [](Selftest& t) { page(t).strokes.resize(1); }); },
       "select-ctrl: select-ctrl: stroke B missing", "",
       [](Selftest& st) { EXPECT_TRUE(page(st).sel.set.empty()); }},  // nothing was clicked
      {"teach page supports pick", "teach", {"load", "palette-caps"},
       [](Selftest& st) { beforeCheck(st, "palette-caps", [](Selftest& t) {
         page(t).mode = defect::defectModeSynth;
         page(t).warp = core::WarpParams{};
       }); },
       "palette-caps: palette-caps: defect panel supports tool 1 in detect mode"},
  });
}

TEST_F(DefectDemo, ChecksNameTheFault) {
  RunCases({
      {"ApplyProduct keeps Enabled", "studio", {"load", "product-off"},
       [](Selftest& st) { step(st, "product-off").enter = [](App& a) { a.ApplyProduct(a.Scene->Product); }; },
       "product-off: product-off: product still enabled"},
      {"1200 of 20000 flagged", "teach", {"load", "teach-legacy", "inspect-good"},
       [](Selftest& st) {
         beforeCheck(st, "inspect-good", [](Selftest& t) { page(t).lastReport = reportOf(1200, 15000, 5000, 0); });
       },
       "inspect-good: inspect-good: 1200 flagged of 20000 enabled pixels (>5%)"},
      {"1000 of 20000 flagged", "teach", {"load", "teach-legacy", "inspect-good"},
       [](Selftest& st) {
         beforeCheck(st, "inspect-good", [](Selftest& t) { page(t).lastReport = reportOf(1000, 15000, 5000, 0); });
       },
       ""},
      {"size rule ignores Size", "teach",
       {"load", "teach-legacy", "inspect-good", "inspect-overkill", "inspect-size"},
       [](Selftest& st) {
         afterEnter(st, "inspect-size", [](Selftest& t) {
           for (auto& m : page(t).inspectParams[0].Materials) m.Size = 1;
           page(t).requestRun();
         });
       },
       "inspect-size: inspect-size: defects ", "), filtered 0, flagged "},
      {"16 defects", "teach", {"load", "teach-legacy", "defaults-detected"},
       [](Selftest& st) { beforeCheck(st, "defaults-detected", [](Selftest& t) { page(t).lastReport = autoHits(t, 9, 7); }); },
       "defaults-detected: defaults-detected: 7 extra defects, want <= 6"},
      {"15 defects", "teach", {"load", "teach-legacy", "defaults-detected"},
       [](Selftest& st) { beforeCheck(st, "defaults-detected", [](Selftest& t) { page(t).lastReport = autoHits(t, 9, 6); }); },
       ""},
  });
}

TEST_F(DefectTiny, ColourStepsRefuseAModelBelow480x100) {
  Selftest& st = Start("studio", {"load", "defect-color-red", "defect-color-green"});
  Run();
  EXPECT_EQ(st.errors, (std::vector<std::string>{
                           "defect-color-red: defect-color-red: model 96x72 is smaller than the 480x100 the colour "
                           "blocks need",
                           "defect-color-green: defect-color-green: model 96x72 is smaller than the 480x100 the "
                           "colour blocks need"}));
  EXPECT_TRUE(page(st).strokes.empty());
}

TEST_F(DefectDemo, EdgeChecksAtExactlyTwentyDefects) {
  Selftest& st = Start("teach", {"load", "teach-legacy", "edge-margin-off", "edge-margin-on"});
  beforeCheck(st, "edge-margin-off", [](Selftest& t) { page(t).lastReport = reportOf(0, 0, 0, 20); });
  beforeCheck(st, "edge-margin-on", [](Selftest& t) {
    auto r = std::make_shared<inspect::Report>(*reportOf(0, 0, 0, 20));
    r->EdgeIgnored = 5;
    page(t).lastReport = r;
  });
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{"edge-margin-off: edge-margin-off: 20 defects, want > 20"});
  EXPECT_EQ(st.results["edge-margin-on"]["pass"], true);
  EXPECT_EQ(st.results["edge-margin-on"]["defectsWithMargin"], 20);
}

// Without the good inspection goodFlagged stays 0: any inspection with two defects and a
// flagged pixel is over-tight enough.
TEST_F(DefectDemo, OverkillAfterAFailedGoodStepComparesWithZero) {
  Selftest& st = Start("teach", {"load", "teach-legacy", "inspect-good", "inspect-overkill"});
  beforeCheck(st, "inspect-good", [](Selftest& t) { page(t).lastReport = reportOf(1200, 15000, 5000, 0); });
  beforeCheck(st, "inspect-overkill", [](Selftest& t) { page(t).lastReport = reportOf(1, 0, 0, 2); });
  Run();
  ASSERT_EQ(st.errors.size(), 1u);
  EXPECT_TRUE(st.errors[0].starts_with("inspect-good: ")) << st.errors[0];
  EXPECT_EQ(st.results["inspect-overkill"]["goodFlagged"], 0);
  EXPECT_EQ(st.results["inspect-overkill"]["overkillFlagged"], 1);
}

TEST(DefectValues, OverkillLimits) {
  const struct {
    double mean, std, lo, hi;
  } cases[] = {{100.4, 3, 98, 102}, {2, 10, 0, 7}, {254, 6, 251, 255}};
  for (const auto& c : cases) {
    const auto [lo, hi] = overkillLimits(c.mean, c.std);
    EXPECT_EQ(lo, c.lo) << c.mean;
    EXPECT_EQ(hi, c.hi) << c.mean;
  }
}

TEST(DefectValues, ColourBlocksSitOnTheCentreRowWithIntegerHalves) {
  for (int64_t w : {1000, 1001}) {
    const auto b = colourBlocks(w, 800);
    const double xs[] = {260, 380, 500, 620};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b[i], (core::Rect{xs[i], 400, 50, 50})) << w << " " << i;
  }
}

TEST(DefectValues, BlockSumsCountOnlyTheTruncatedRectangle) {
  core::GrayImage g(10, 4), t(10, 4);
  for (size_t i = 0; i < t.Data.size(); ++i) t.Data[i] = static_cast<uint8_t>(i % 3);
  g.Data[12] = 5;  // x 2, y 1: test 0 - 5
  // x 1.7..4.2 -> columns 1..3, y 1.2..2.1 -> row 1.
  EXPECT_EQ(blockSum(g, t, {1.7, 1.2, 2.5, 0.9}), double(t.Data[11] + t.Data[12] + t.Data[13]) - 5);
  EXPECT_EQ(rectDiffSum(g, t, {1, 1, 3, 1}), int64_t(t.Data[11] + t.Data[12] + t.Data[13]) - 5);
  // Outside the images: nothing is read.
  EXPECT_EQ(blockSum(g, t, {8, 3, 50, 50}), double(t.Data[38] + t.Data[39]));
  EXPECT_EQ(blockSum(g, t, {std::nan(""), 0, 50, 50}), 0);
}

TEST(DefectValues, ImageToScreenAndCtrl) {
  const ImVec2 p = imageToScreen({300, 40}, {-120, 15}, 4, 512, 384);
  EXPECT_EQ(p.x, 2228);
  EXPECT_EQ(p.y, 1591);
  const auto in = withCtrl(dragInput(0, 1, 5, 5, 0, 0));
  ASSERT_EQ(in.size(), 5u);
  for (const auto& e : in) EXPECT_TRUE(e.ctrl);
}

TEST(DefectValues, ProductThresholdsAreInclusiveAsWritten) {
  EXPECT_EQ(productOnCheck(true, 1, 0.05).err, "");
  EXPECT_EQ(productVariationCheck(true, 5, 0.05).err, "");
  EXPECT_EQ(productOffCheck(false, 1e-9).err, "product-off: srRmsDelta 0.000000, want < 1e-9");
  EXPECT_EQ(productOnCheck(true, 2, 0.06).err, "product-on: seed 2, want 1");
  EXPECT_EQ(productOnCheck(true, 1, std::nan("")).err, "product-on: srRmsDelta NaN, want >= 0.05");
}

TEST(DefectValues, StrokeBTakesTheFirstInteriorSrOffset) {
  model::Scene s;
  s.W = 600;
  s.H = 100;
  s.Material.assign(600 * 100, core::kMaterialSR);
  // Metal in columns 90..103: offsets 60 and 68 from x 40 reach into it, 76 is the first clear.
  for (int64_t y = 0; y < 100; ++y)
    for (int64_t x = 90; x < 104; ++x) s.Material[static_cast<size_t>(y * 600 + x)] = 3;
  EXPECT_EQ(strokeBColumn(&s, 40, 50), 40 + 76);
  EXPECT_TRUE(interiorSR(&s, 116, 50));
  EXPECT_FALSE(interiorSR(&s, 108, 50));
  std::fill(s.Material.begin(), s.Material.end(), uint8_t{3});
  EXPECT_EQ(strokeBColumn(&s, 40, 50), 100);
  EXPECT_EQ(strokeBColumn(nullptr, 40, 50), 100);
  EXPECT_FALSE(interiorSR(nullptr, 40, 50));
}

TEST(DefectValues, NonFiniteLimitsPrintAsTheirNames) {
  inspect::MaterialParams m;
  m.Low = std::nan("");
  m.High = std::numeric_limits<double>::infinity();
  EXPECT_EQ(rangeText(m), "[NaN,+Inf]");
  m.Low = 12.5;
  m.High = 200.4;
  EXPECT_EQ(rangeText(m), "[12,200]");
  EXPECT_EQ(fixedReal(-std::numeric_limits<double>::infinity(), 1), "-Inf");
}

TEST(DefectValues, SrRmsDeltaOfAFreshSceneIsZero) {
  model::Scene s;
  s.W = 4;
  s.H = 2;
  s.Median = core::GrayImage(4, 2, common::Bytes{10, 20, 30, 40, 50, 60, 70, 80});
  s.Material = {1, 1, 1, 1, 3, 3, 3, 3};
  EXPECT_EQ(srRmsDelta(s), 0);  // no light scene
  s.Light = *core::NewLightScene(s.Median, s.Material);
  EXPECT_EQ(srRmsDelta(s), 0);
  s.Light.Texture[0] += 0.2f;
  s.Light.Texture[5] += 9;  // metal: not counted
  EXPECT_NEAR(srRmsDelta(s), 0.1, 1e-6);
}

}  // namespace
}  // namespace quev::app::selftest
