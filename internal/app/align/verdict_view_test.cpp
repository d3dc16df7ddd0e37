// The bench's verdict: reason wording, the judgement against the truth with its colours, the
// pose table and model note, the residual line without a fit, and the banner's colours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/align/bench_fixture_test.hpp"
#include "ui/headless.hpp"
#include "ui/theme.hpp"

namespace quev::app::align {
namespace {

using testing::BenchTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool same(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

core::RoiMatch match(std::string name, bool located, std::string reason = "", double uniq = 0.5) {
  core::RoiMatch m;
  m.Name = std::move(name);
  m.Located = located;
  m.Reason = std::move(reason);
  m.Uniqueness = uniq;
  m.Ncc = located ? 0.9 : 0.2;
  if (located) m.Found = core::Point{10, 10};
  return m;
}

class VerdictTest : public BenchTest {
 protected:
  void SetUp() override {
    BenchTest::SetUp();
    ui::ApplyTheme("light");
  }
  // A held report at scale 2 with a fit unless told otherwise; the key is the current one.
  core::AlignReport& Report(bool fit = true) {
    auto r = std::make_shared<core::AlignReport>();
    if (fit) r->Fit = core::Similarity{};
    r->Level = core::kLevelOk;
    page->report = r;
    page->lastScale = 2;
    page->reportW = 120;
    page->reportH = 90;
    page->reportKey = page->inputKey();
    return *r;
  }
  const verdictLine* Find(verdictLine::lineKind k, const std::string& prefix) {
    lines = page->verdictLines();
    for (const auto& l : lines)
      if (l.kind == k && l.text.starts_with(prefix)) return &l;
    return nullptr;
  }
  ui::HeadlessContext ctx{800, 600};  // the theme's colours need a context
  std::vector<verdictLine> lines;
};

TEST_F(VerdictTest, ReasonWording) {
  core::AlignReport& r = Report();
  r.ResidualRms = 1.5;
  r.Matches = {match("A", false, "flat"), match("B", false, "low-ncc")};
  page->reportConfig.NgResidualPx = 5;
  const struct {
    const char* code;
    std::string want;
  } cases[] = {
      {"residual-high", "Inlier residual RMS 3.000px exceeds the NG threshold 10.000px"},
      {"residual-warn", "Inlier residual RMS 3.000px exceeds the OK threshold 3.000px"},
      {"roi-missing", "Some ROIs were not located: A (Flat texture); B (NCC too low)"},
      {"too-few-located", "Only 0 ROIs were located, at least 2 are required"},
      {"no-fit", "Could not fit a similarity transform"},
      {"ambiguous", "An ROI has insufficient uniqueness, possibly a repeated texture"},
      {"brand-new", "brand-new"},
  };
  for (const auto& c : cases) EXPECT_EQ(page->reasonText(c.code, "ignored"), c.want) << c.code;
  EXPECT_EQ(page->matchReasonText("out-of-range"), "Out of range");
  EXPECT_EQ(page->matchReasonText("odd"), "odd");
}

TEST_F(VerdictTest, OutlierAndAmbiguityDetailsNameTheirBoxes) {
  core::AlignReport& r = Report();
  r.Matches = {match("A", true, "", 0.05), match("B", true), match("C", true, "", kNaN)};
  r.Residuals = {0.4, -1, 0.2};
  page->diag.resize(3);
  page->diag[1].FitDevPx = 4.25;
  page->reportConfig.RansacThresholdPx = 3;
  EXPECT_EQ(page->reasonText("outlier", ""),
            "A located ROI was classified as an outlier: B (8.5 px off the fit, limit 6.0 px)");
  EXPECT_EQ(page->reasonText("ambiguous", ""),
            "An ROI has insufficient uniqueness, possibly a repeated texture: A (uniqueness 0.050, minimum 0.15); C "
            "(uniqueness —, minimum 0.15)");
  // Without any detail the prefix stands alone.
  EXPECT_EQ(page->reasonText("roi-missing", ""), "Some ROIs were not located");
}

TEST_F(VerdictTest, JudgementAgainstTheTruthAndItsColour) {
  const ui::ThemeColors& th = ui::themePalette;
  // OK threshold 1.5, NG 5 (working pixels); errors chosen in each band.
  const struct {
    const char* level;
    double err;
    const char* start;
    ImVec4 col;
  } cases[] = {
      {"ok", 1.0, "Correct verdict", th.textOK}, {"manual", 3, "Correct verdict", th.textOK},
      {"ng", 9, "Correct verdict", th.textOK},   {"ok", 3, "Missed", th.textErr},
      {"ok", 9, "Missed", th.textErr},           {"ng", 1.0, "False alarm", th.textErr},
      {"ng", 3, "Too strict", th.textWarn},      {"manual", 1.0, "Cautious", th.textWarn},
      {"manual", 9, "Cautious", th.textWarn},
  };
  for (const auto& c : cases) {
    Report().Level = c.level;
    auto t = std::make_shared<core::TruthComparison>();
    t->PerRoiErrorPx = {c.err};
    t->MaxErrorPx = c.err;
    page->truth = t;
    const verdictLine* l = Find(verdictLine::coloured, c.start);
    ASSERT_NE(l, nullptr) << c.level << " " << c.err;
    EXPECT_TRUE(same(l->col, c.col)) << c.level << " " << c.err;
  }
  // Shown at full resolution, judged at working scale: 0.8 is within 1.5.
  Report().Level = "ok";
  auto t = std::make_shared<core::TruthComparison>();
  t->MaxErrorPx = 0.8;
  page->truth = t;
  const verdictLine* l = Find(verdictLine::coloured, "Correct");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->text, "Correct verdict: max truth error 1.60 px means OK; the algorithm said OK.");
}

TEST_F(VerdictTest, ModelNoteOnlyForWhatASimilarityCannotDescribe) {
  const struct {
    double shearX, tiltY, bendA, bendW;
    bool note;
  } cases[] = {
      {0, 0, 0, 0, false}, {0.01, 0, 0, 0, true}, {0, kNaN, 0, 0, true}, {0, 0, 6, 0, false}, {0, 0, 6, 750, true},
  };
  for (const auto& c : cases) {
    Report();
    page->reportParams = core::WarpParams{};
    page->reportParams.ShearX = c.shearX;
    page->reportParams.TiltY = c.tiltY;
    page->reportParams.BendAmplitude = c.bendA;
    page->reportParams.BendWavelength = c.bendW;
    EXPECT_EQ(Find(verdictLine::note, "With shear") != nullptr, c.note) << c.shearX << " " << c.bendW;
    EXPECT_NE(Find(verdictLine::table, ""), nullptr);
  }
}

TEST_F(VerdictTest, PoseTableScalesShiftsAndColoursTheirDifference) {
  Report().Fit = core::Similarity{3, -1, 0, 1};
  page->reportParams.Tx = 3;
  page->reportParams.Ty = 1;
  const verdictLine* l = Find(verdictLine::table, "");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->rows.size(), 4u);
  EXPECT_EQ(l->rows[0][1].text, "6.00");
  EXPECT_EQ(l->rows[0][3].text, "0.00");
  EXPECT_TRUE(same(*l->rows[0][3].col, ui::themePalette.textOK));
  EXPECT_EQ(l->rows[1][3].text, "-4.00");  // 2 working pixels off: between the thresholds
  EXPECT_TRUE(same(*l->rows[1][3].col, ui::themePalette.textWarn));
  EXPECT_FALSE(l->rows[2][3].col);
  EXPECT_EQ(l->rows[3][1].text, "1.00000");
}

TEST_F(VerdictTest, WithoutAFitTheResidualIsNoNumber) {
  core::AlignReport& r = Report(false);
  r.Level = "ng";
  r.ResidualRms = 0;  // as the engine leaves it without a fit
  page->truth = std::make_shared<core::TruthComparison>(core::TruthComparison{{kNaN}, kNaN, kNaN});
  EXPECT_NE(Find(verdictLine::warn, "Failed"), nullptr);
  EXPECT_NE(Find(verdictLine::note, "No fit, so there is nothing to compare with the truth."), nullptr);
  EXPECT_EQ(Find(verdictLine::table, ""), nullptr);
  const verdictLine* res = Find(verdictLine::labelled, "Inlier residual RMS");
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->value, "— px");
  EXPECT_TRUE(same(res->col, ui::themePalette.textErr));
  const verdictLine* banner = Find(verdictLine::banner, "");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->text, "NG  alignment failed");
}

TEST_F(VerdictTest, BeforeTheFirstRunOnlyTheEmptyNote) {
  lines = page->verdictLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Alignment has not been run yet.");
  EXPECT_TRUE(same(lines[0].col, ui::themePalette.textDim));
}

TEST_F(VerdictTest, GreyDifferenceRowNeedsCountedPixelsAndANumber) {
  Load();  // a real run with a fit, so alignedNow holds the run's check
  page->tplSource = "image";
  page->requestRun(true);
  Poll();
  ASSERT_TRUE(page->alignedNow());
  auto rows = [&] {
    const verdictLine* kv = Find(verdictLine::keyValues, "");
    return kv ? kv->kv.size() : 0;
  };
  EXPECT_EQ(rows(), 3u);
  auto r = std::make_shared<alignedResult>(*page->aligned);
  r->before = kNaN;
  page->aligned = r;
  EXPECT_EQ(rows(), 2u);
  r->before = 1;
  r->used = 0;
  EXPECT_EQ(rows(), 2u);
}

// The banner's fill and text colours, read from the draw list of a headless frame.
TEST(VerdictBannerTest, FillAndTextColourByLevel) {
  const struct {
    const char* level;
    ImU32 fill, ink;
  } cases[] = {{"ok", 0xff00c000, 0xff000000},
               {"manual", 0xff00d8ff, 0xff000000},
               {"ng", 0xff0000ff, 0xffffffff},
               {"odd", 0xff00c000, 0xff000000}};
  for (const auto& c : cases) {
    ui::HeadlessContext ctx(400, 300);
    ImDrawData* dd = ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(300, 200));
      ImGui::Begin("b", nullptr, ImGuiWindowFlags_NoDecoration);
      VerdictBanner(c.level, "TEXT");
      ImGui::End();
    });
    int fill = 0, ink = 0;
    for (int l = 0; l < dd->CmdListsCount; ++l)
      for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer) {
        fill += v.col == c.fill;
        ink += v.col == c.ink && v.pos.x > 40 && v.pos.x < 260;  // the text, not the edge's corners
      }
    EXPECT_GE(fill, 4) << c.level;
    EXPECT_GE(ink, 16) << c.level;  // four glyphs
  }
}

}  // namespace
}  // namespace quev::app::align
