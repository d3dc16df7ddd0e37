// The alignment bench steps on the demo board: the casual boxes, the clean scenario, the faulty
// states each check names and the state a failed step leaves to the next.
#include "app/selftest/bench_steps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/align/align_panel.hpp"
#include "app/selftest/step_fixture_test.hpp"
#include "core/downsample.hpp"

namespace quev::app::selftest {
namespace {

using align::AlignPanel;
using BenchWalk = testing::StepWalk<mkref::Size::Demo>;

const std::vector<std::string> kBench = {
    "align-template-image", "align-overlay", "align-slight", "align-aligned", "align-aligned-zoom",
    "align-aligned-reset",  "align-border",  "align-border-reset", "align-offset", "align-lift",
    "align-reset",          "align-design",  "align-casual", "align-casual-image", "align-design-reset"};

// The walk up to the bench with the given bench steps (or all of them).
std::set<std::string> With(std::initializer_list<const char*> steps) {
  std::set<std::string> s = {"load", "teach-legacy", "teach-start", "align-dark-zh"};
  if (steps.size() == 0) s.insert(kBench.begin(), kBench.end());
  s.insert(steps.begin(), steps.end());
  return s;
}

AlignPanel& Bench(const Selftest& st) { return *dynamic_cast<AlignPanel*>(st.a.panelByID("align")); }

TEST(CasualRois, ScaledPerAxis) {
  const auto same = casualRois(5860, 4020);
  ASSERT_EQ(same.size(), 4u);
  EXPECT_EQ(same[0], (core::AlignRoi{"R1", 4613, 1363, 346, 479}));
  EXPECT_EQ(same[1], (core::AlignRoi{"R2", 4775, 3257, 265, 258}));
  EXPECT_EQ(same[3], (core::AlignRoi{"R4", 2000, 1500, 300, 300}));
  const auto demo = casualRois(2048, 1536);
  EXPECT_NEAR(demo[0].X, 1612.2, 0.1);
  EXPECT_NEAR(demo[0].Y, 520.8, 0.1);
  EXPECT_NEAR(demo[0].W, 120.9, 0.1);
  EXPECT_NEAR(demo[0].H, 183.0, 0.1);
  EXPECT_EQ(demo[2].Name, "R3");
}

TEST_F(BenchWalk, ScenarioOnTheDemoBoard) {
  Selftest& st = Start("teach", With({}));
  Run();
  const auto& r = st.results;
  for (const std::string& name : kBench) EXPECT_TRUE(r.contains(name)) << name;
  EXPECT_EQ(r["align-overlay"]["view"], "overlay");
  EXPECT_EQ(r["align-slight"]["verdict"], "ok");
  EXPECT_EQ(r["align-slight"]["judgement"], "correct");
  EXPECT_LT(3 * r["align-aligned"]["greyDiffAfter"].get<double>(), r["align-aligned"]["greyDiffBefore"].get<double>());
  EXPECT_GE(r["align-aligned"]["checkWindows"].get<int>(), 8);
  EXPECT_NEAR(r["align-aligned-zoom"]["zoom"].get<double>(), 4, 0.1);
  EXPECT_EQ(r["align-offset"]["judgement"], "correct");
  EXPECT_GE(r["align-lift"]["differingPixels"].get<int64_t>() * 50, 1024 * 768);
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  // The fiducials sit on mottled laminate that the painted design picture lacks; the casual boxes
  // on plain laminate find nothing there but match the median itself.
  EXPECT_EQ(r["align-design"]["registered"], true);
  EXPECT_LT(r["align-casual"]["meanNcc"].get<double>(), 0.9);
  EXPECT_EQ(r["align-casual-image"]["verdict"], "ok");
  // The bench is back at its defaults.
  const AlignPanel& ap = Bench(st);
  EXPECT_EQ(ap.tplSource, "design");
  EXPECT_EQ(ap.rois, app->Scene->MachineRois);
  EXPECT_EQ(ap.params, core::WarpParams{});
  EXPECT_EQ(ap.viewKind, "overlay");
  EXPECT_EQ(ap.config, core::DefaultAlignConfig);
}

// A run of the bench steps with one faulty state; its first error.
struct faultCase {
  const char* name;
  std::set<std::string> steps;
  std::function<void(Selftest&)> fault;
  std::string want;  // the first error, or its start when it ends in "…"
};

void Expect(const std::vector<std::string>& errors, const faultCase& c) {
  ASSERT_FALSE(errors.empty()) << c.name;
  if (c.want.ends_with("\u2026")) {
    const std::string head = c.want.substr(0, c.want.size() - 3);
    EXPECT_TRUE(errors[0].starts_with(head)) << c.name << ": " << errors[0];
  } else {
    EXPECT_EQ(errors[0], c.want) << c.name;
  }
}

TEST_F(BenchWalk, ChecksNameTheFault) {
  const faultCase cases[] = {
      {"view switched", With({"align-template-image", "align-overlay"}),
       [](Selftest& st) { AfterEnter(st, "align-overlay", [&st](App&) { Bench(st).viewKind = "diff"; }); },
       "align-overlay: align-overlay: default view is \"diff\", want overlay"},
      {"pose far from the set one", With({"align-template-image", "align-slight"}),
       [](Selftest& st) { BeforeCheck(st, "align-slight", [](Selftest& t) { Bench(t).reportParams.Tx += 4; }); },
       "align-slight: align-slight: measured pose {ShiftX:…"},
      {"aligned with the true warp", With({"align-template-image", "align-slight", "align-aligned"}),
       [](Selftest& st) {
         BeforeCheck(st, "align-aligned", [](Selftest& t) {
           AlignPanel& ap = Bench(t);
           const core::Similarity truth = core::WarpToSimilarity(ap.reportParams, ap.reportW, ap.reportH);
           auto rep = std::make_shared<core::AlignReport>(*ap.report);
           rep->Fit = truth;
           ap.report = rep;
           auto al = std::make_shared<align::alignedResult>(*ap.aligned);
           al->fit = truth;
           ap.aligned = al;
         });
       },
       "align-aligned: align-aligned: the aligned image was made with the true warp"},
      {"full-resolution shift", With({"align-template-image", "align-offset"}),
       [](Selftest& st) { BeforeCheck(st, "align-offset", [](Selftest& t) { Bench(t).reportParams.Tx = 40; }); },
       "align-offset: align-offset: report used tx 80.000, want 40.000"},
      {"tilt scaled", With({"align-template-image", "align-lift"}),
       [](Selftest& st) {
         BeforeCheck(st, "align-lift", [](Selftest& t) {
           AlignPanel& ap = Bench(t);
           ap.reportParams.TiltX /= ap.lastScale;
           ap.reportParams.TiltY /= ap.lastScale;
         });
       },
       "align-lift: align-lift: report used tilt (0.005, 0.003), want (0.01, 0.006)"},
      {"median as design picture", With({"align-design"}),
       [](Selftest& st) {
         BeforeCheck(st, "align-design", [](Selftest& t) {
           AlignPanel& ap = Bench(t);
           auto med = core::DownsampleArea(t.a.Scene->Median, ap.scale);
           auto img = std::make_shared<const core::GrayImage>(std::move(*med));
           auto d = std::make_shared<align::designTemplate>(*ap.design);
           d->img = img;
           ap.design = d;
           ap.tpl = img;
         });
       },
       "align-design: align-design: only 0 of 786432 template pixels differ from the median, the design picture still "
       "carries its texture"},
      {"box line at level ok", With({"align-template-image", "align-slight", "align-border"}),
       [](Selftest& st) {
         AfterEnter(st, "align-border", [&st](App& a) {
           AlignPanel& ap = Bench(st);
           ap.rois[0].X = static_cast<double>(a.Scene->W) - 0.97 * ap.rois[0].W;
           ap.requestRun(true);
         });
         BeforeCheck(st, "align-border", [](Selftest& t) {
           // The box found again as an inlier: its line is an "ok" one.
           AlignPanel& ap = Bench(t);
           auto rep = std::make_shared<core::AlignReport>(*ap.report);
           rep->Matches[0].Located = true;
           if (rep->Residuals.size() > 0) rep->Residuals[0] = 0.1;
           rep->Level = core::kLevelManual;
           ap.report = rep;
         });
       },
       "align-border: align-border: no diagnosis line for P001: [{level:ok text:P001\u2026"},
      {"same overhang twice", With({"align-template-image", "align-slight", "align-border"}),
       [](Selftest& st) {
         BeforeCheck(st, "align-border", [](Selftest& t) {
           AlignPanel& ap = Bench(t);
           for (size_t i : {size_t{1}, size_t{2}}) {
             ap.diag[i].InsideShare = 0.5;
             ap.diag[i].OverhangPx = 10;
           }
         });
       },
       "align-border: align-border: the strict matcher passed although P002 leaves the image"},
      {"casual box off the board", With({"align-design", "align-casual", "align-casual-image"}),
       [](Selftest& st) {
         AfterEnter(st, "align-casual-image", [&st](App& a) {
           AlignPanel& ap = Bench(st);
           ap.rois[3].X = 3.0 * static_cast<double>(a.Scene->W);
           ap.requestRun(true);
         });
       },
       "align-casual-image: align-casual-image: verdict \u2026"},
  };
  for (const auto& c : cases) {
    Selftest& st = Start("teach", c.steps);
    c.fault(st);
    Run();
    Expect(st.errors, c);
    if (std::string_view(c.name) == "casual box off the board") {
      EXPECT_NE(st.errors[0].find(", 3 located, "), std::string::npos) << st.errors[0];
      EXPECT_TRUE(st.errors[0].ends_with(", want all 4 located and above 0.95")) << st.errors[0];
    }
    TearDown();
    SetUp();
  }
}

TEST_F(BenchWalk, BorderNamesTheOverhangingBox) {
  Selftest& st = Start("teach", With({"align-template-image", "align-slight", "align-border"}));
  AfterEnter(st, "align-border", [&st](App& a) {
    AlignPanel& ap = Bench(st);
    ap.rois[0].X = static_cast<double>(a.Scene->W) - 0.97 * ap.rois[0].W;  // 3 % outside
    ap.requestRun(true);
  });
  std::string noteLevel;
  BeforeCheck(st, "align-border", [&noteLevel](Selftest& t) {
    for (const auto& n : Bench(t).roiNotes())
      if (n.text.starts_with("P001")) noteLevel = n.level;
  });
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results["align-border"];
  EXPECT_EQ(r["roi"], "P001");
  EXPECT_NE(r["verdict"], "ok");
  EXPECT_GE(r["notes"].get<int>(), 1);
  EXPECT_FALSE(r.contains("skipped"));
  EXPECT_NE(noteLevel, "");
  EXPECT_NE(noteLevel, "ok");
}

TEST_F(BenchWalk, WorstMatchErrorSkipsNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<double> errs;  // MatchErrPx per box from the first; the rest NaN
    double want;
  } cases[] = {
      {"one number among NaN", {nan, 0.5}, 0.5},
      {"NaN only", {}, 0},
      {"nothing above 0", {-1, 0}, 0},
  };
  for (const auto& c : cases) {
    Selftest& st = Start("teach", With({"align-template-image", "align-slight"}));
    BeforeCheck(st, "align-slight", [&c, nan](Selftest& t) {
      AlignPanel& ap = Bench(t);
      for (size_t i = 0; i < ap.diag.size(); ++i) ap.diag[i].MatchErrPx = i < c.errs.size() ? c.errs[i] : nan;
    });
    Run();
    EXPECT_EQ(st.errors, std::vector<std::string>{}) << c.name;
    EXPECT_EQ(st.results["align-slight"]["worstMatchErrPx"].get<double>(), c.want) << c.name;
    TearDown();
    SetUp();
  }
}

TEST_F(BenchWalk, MissingReportFailsTheStepAndTheWalkGoesOn) {
  Selftest& st = Start("teach", With({}));
  const struct {
    const char* step;
    const char* want;
  } rows[] = {
      {"align-overlay", "align-overlay: no report, truth or images"},
      {"align-slight", "align-slight: no report, truth, fit or diagnosis"},
      {"align-aligned", "align-aligned: no aligned image after a finished run"},
      {"align-border", "align-border: no report or diagnosis"},
      {"align-offset", "align-offset: no report, truth or fit"},
      {"align-lift", "align-lift: no report or truth comparison"},
      {"align-design", "align-design: no report or truth comparison"},
      {"align-casual", "align-casual: no report"},
      {"align-casual-image", "align-casual-image: no report"},
  };
  for (const auto& row : rows) BeforeCheck(st, row.step, [](Selftest& t) { Bench(t).report.reset(); });
  Run();
  std::vector<std::string> want;
  for (const auto& row : rows) want.push_back(std::string(row.step) + ": " + row.want);
  // "align-aligned-zoom" finds no aligned image either and keeps the fitted zoom.
  ASSERT_GT(st.errors.size(), 3u);
  EXPECT_TRUE(st.errors[3].starts_with("align-aligned-zoom: align-aligned-zoom: zoom ")) << st.errors[3];
  EXPECT_TRUE(st.errors[3].ends_with(", want 4")) << st.errors[3];
  st.errors.erase(st.errors.begin() + 3);
  EXPECT_EQ(st.errors, want);
  EXPECT_EQ(st.results.size(), st.steps.size());
}

}  // namespace
}  // namespace quev::app::selftest
