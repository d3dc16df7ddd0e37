// The bench's per-box results: percentages, the effective overlap, diagnosis lines with their
// levels, the table's cells and a row click.
#include <gtest/gtest.h>

#include <limits>

#include "app/align/bench_fixture_test.hpp"
#include "ui/headless.hpp"
#include "ui/theme.hpp"

namespace quev::app::align {
namespace {

using testing::BenchTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PercentText, OneDecimalOnlyNearTheEnds) {
  const struct {
    double share;
    const char* want;
  } cases[] = {{0.004, "0.4"}, {0.9996, "99.9"}, {0.99999, "99.9"}, {1, "100"},
               {0.5, "50"},    {0, "0"},         {0.991, "99.1"},   {kNaN, "—"}};
  for (const auto& c : cases) EXPECT_EQ(pctText(c.share), c.want) << c.share;
}

TEST(EffectiveOverlap, OnlyStrictlyBetweenZeroAndOne) {
  for (auto [v, want] : {std::pair{0.0, 1.0}, {1.5, 1.0}, {1.0, 1.0}, {0.5, 0.5}, {kNaN, 1.0}}) {
    core::AlignConfig c;
    c.MinOverlap = v;
    EXPECT_EQ(effectiveOverlap(c), want) << v;
  }
}

class RoiResultsTest : public BenchTest {
 protected:
  // One box "A" as an inlier (or not), located (or not), with the diagnosis given.
  void One(bool located, bool inlier, core::RoiDiagnosis d, double minOverlap = 0.9) {
    auto r = std::make_shared<core::AlignReport>();
    core::RoiMatch m;
    m.Name = "A";
    m.Located = located;
    m.Reason = located ? "" : "low-ncc";
    m.Ncc = 0.4321;
    if (located) m.Found = core::Point{5, 5};
    r->Matches = {m};
    r->Residuals = {inlier ? 0.3 : -1.0};
    page->report = r;
    page->diag = {d};
    page->lastScale = 2;
    page->reportConfig.MinOverlap = minOverlap;
  }
  static core::RoiDiagnosis Diag(double inside, double occluded, double overhang = 0, double dev = kNaN) {
    core::RoiDiagnosis d;
    d.InsideShare = inside;
    d.Occluded = occluded;
    d.OverhangPx = overhang;
    d.FitDevPx = dev;
    return d;
  }
};

TEST_F(RoiResultsTest, DiagnosisLines) {
  const struct {
    bool located, inlier;
    core::RoiDiagnosis d;
    double minOverlap;
    const char* level;  // "" for no line
    std::string text;
  } cases[] = {
      {true, true, Diag(1, 0), 0.9, "", ""},
      {true, true, Diag(0.995, 0), 0.9, "", ""},
      {true, false, Diag(0.9997, 0, 0.1, 2), 0.9, "manual",
       "A: outlier, its match is 4.0 px away from the overall fit (limit 6.0 px)."},
      {true, true, Diag(0.7, 0, 12.5), 0.9, "ok",
       "A:  only 70% of the true window is inside the image, below the minimum overlap 90%, so the true position "
       "cannot be matched and the match stops at the image edge (sticks out 25.0 px)."},
      {true, true, Diag(0.7, 0, 12.5), 0.5, "ok",
       "A:  the true window sticks out of the image by 25.0 px (30% of its area); only the part inside is matched "
       "(minimum overlap 50%)."},
      {true, true, Diag(1, 0.06), 0.9, "ok", "A:  6% of the window is covered by an occlusion."},
      {false, false, Diag(0.7, 0.1, 3), 0.9, "ng",
       "A: not located (NCC too low, NCC 0.432). only 70% of the true window is inside the image, below the minimum "
       "overlap 90%, so the true position cannot be matched and the match stops at the image edge (sticks out 6.0 "
       "px); 10% of the window is covered by an occlusion."},
      {true, true, Diag(0.7, 0, 12.5), 0, "ok",
       "A:  only 70% of the true window is inside the image, below the minimum overlap 100%, so the true position "
       "cannot be matched and the match stops at the image edge (sticks out 25.0 px)."},
  };
  page->reportConfig.RansacThresholdPx = 3;
  for (const auto& c : cases) {
    One(c.located, c.inlier, c.d, c.minOverlap);
    page->reportConfig.RansacThresholdPx = 3;
    const auto notes = page->roiNotes();
    if (*c.level == 0) {
      EXPECT_TRUE(notes.empty()) << c.d.InsideShare;
      continue;
    }
    ASSERT_EQ(notes.size(), 1u) << c.text;
    EXPECT_EQ(notes[0].level, c.level);
    EXPECT_EQ(notes[0].text, c.text);
  }
}

TEST_F(RoiResultsTest, NotesNeedOneDiagnosisPerMatch) {
  One(false, false, Diag(1, 0));
  EXPECT_EQ(page->roiNotes().size(), 1u);
  page->diag.clear();
  EXPECT_TRUE(page->roiNotes().empty());
  page->report.reset();
  EXPECT_TRUE(page->roiNotes().empty());
}

TEST_F(RoiResultsTest, CellsShowFullResolutionAndDashesForMissingValues) {
  ui::HeadlessContext ctx(400, 300);
  ui::ApplyTheme("light");
  One(true, false, Diag(1, 0));
  page->diag[0].MatchErrPx = 0.5;
  const ui::ThemeColors& th = ui::themePalette;
  auto cell = [&](int c) { return page->roiCell(0, c); };
  EXPECT_EQ(cell(0).text, "A");
  EXPECT_EQ(cell(1).text, "0.4321");
  EXPECT_EQ(cell(3).text, "—");
  EXPECT_FALSE(cell(3).col);
  EXPECT_EQ(cell(4).text, "1.000");
  EXPECT_EQ(cell(5).text, "—");  // no truth comparison
  EXPECT_EQ(cell(6).text, "outlier");
  EXPECT_EQ(cell(6).col->x, th.textWarn.x);
  page->truth = std::make_shared<core::TruthComparison>(core::TruthComparison{{2.0}, 2, 2});
  EXPECT_EQ(cell(5).text, "4.000");
  EXPECT_EQ(cell(5).col->x, th.textWarn.x);
  auto r = std::make_shared<core::AlignReport>(*page->report);
  r->Residuals = {kNaN};  // not a number: no residual, and an outlier
  page->report = r;
  EXPECT_EQ(cell(3).text, "—");
  EXPECT_EQ(cell(6).text, "outlier");
  r->Residuals = {0.25};
  EXPECT_EQ(cell(3).text, "0.500");
  EXPECT_EQ(cell(6).text, "inlier");
  One(false, false, Diag(1, 0));
  EXPECT_EQ(cell(6).text, "NCC too low");
  EXPECT_EQ(cell(6).col->x, th.textErr.x);
}

TEST_F(RoiResultsTest, ClickOnABoxNotFoundCentresOnItsExpectedPosition) {
  Load();
  auto r = std::make_shared<core::AlignReport>(*page->report);
  r->Matches[1].Found.reset();
  r->Matches[1].Expected = core::Point{70, 50};
  page->report = r;
  page->selectResult(1);
  EXPECT_EQ(page->selected, 1);
  EXPECT_EQ(page->heat, r->Matches[1].Surface);
  // The centring happens at the next draw: the image point lands in the canvas centre.
  ui::HeadlessContext ctx(400, 300);
  ctx.Frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("v", nullptr, ImGuiWindowFlags_NoDecoration);
    app->Viewer->Draw({}, {});
    ImGui::End();
  });
  const auto c = app->Viewer->Canvas();
  const float z = app->Viewer->Zoom();
  EXPECT_NEAR(app->Viewer->Pan().x + 70 * z, c.Size.x / 2, 1);
  EXPECT_NEAR(app->Viewer->Pan().y + 50 * z, c.Size.y / 2, 1);
  page->selectResult(5);  // beyond the matches: nothing
  EXPECT_EQ(page->selected, 1);
}

}  // namespace
}  // namespace quev::app::align
