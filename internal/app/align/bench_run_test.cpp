// The bench's runs: what is rebuilt and what is only aligned again, the design picture cache,
// staleness, results that arrive when they no longer fit, and bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/align/bench_fixture_test.hpp"
#include "ui/pack.hpp"

#include <chrono>
#include <thread>

namespace quev::app::align {
namespace {

using testing::BenchTest;
using testing::TexturedScene;

TEST_F(BenchTest, FirstActivationRebuildsAlignsAndShowsTheOverlay) {
  Load();
  EXPECT_EQ(eng->count("DownsampleArea"), 1);
  EXPECT_EQ(eng->count("DesignTemplate"), 1);
  EXPECT_EQ(eng->count("ApplyWarp"), 1);
  EXPECT_EQ(eng->count("AlignWithRois"), 1);
  ASSERT_TRUE(page->report && page->tpl && page->input && page->reference);
  EXPECT_EQ(page->tpl->Width, 120);
  EXPECT_EQ(page->reportW, 120);
  EXPECT_EQ(page->lastScale, 2);
  EXPECT_FALSE(page->dirty);
  EXPECT_FALSE(page->reportStale());
  EXPECT_EQ(page->fitInput, page->input);
  EXPECT_EQ(page->selected, 0);
  EXPECT_EQ(page->heat, page->report->Matches[0].Surface);
  EXPECT_EQ(page->diag.size(), 2u);
  EXPECT_EQ(page->reportParams.Occlusions.size(), 0u);
  const auto* shown = Shown();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->W, 120);
  EXPECT_TRUE(shown->Pix == ui::PackOverlay(*page->tpl, *page->input));
}

TEST_F(BenchTest, SettingsEditAlignsAgainWithoutRebuilding) {
  Load();
  const auto tpl = page->tpl, input = page->input;
  page->config.MinNcc = 0.5;
  page->requestRun(false);
  Poll();
  EXPECT_EQ(eng->count("DownsampleArea"), 1);
  EXPECT_EQ(eng->count("DesignTemplate"), 1);
  EXPECT_EQ(eng->count("ApplyWarp"), 1);
  EXPECT_EQ(eng->count("AlignWithRois"), 2);
  EXPECT_EQ(page->tpl, tpl);
  EXPECT_EQ(page->input, input);
  EXPECT_FALSE(page->dirty);
  EXPECT_FALSE(page->reportStale());
  EXPECT_EQ(page->reportConfig.MinNcc, 0.5);
}

TEST_F(BenchTest, DesignPictureIsBuiltOncePerSceneSourceAndScale) {
  Load();
  page->requestRun(true);
  Poll();
  EXPECT_EQ(eng->count("DownsampleArea"), 2);
  EXPECT_EQ(eng->count("DesignTemplate"), 1);
  const auto median = page->design;
  // Each change of source builds again; so does a change of the light while it is the source.
  const struct {
    const char* source;
    double red;
    int builds;
  } steps[] = {{"light", 512, 2}, {"median", 512, 3}, {"light", 512, 4}, {"light", 512, 4}, {"light", 700, 5}};
  for (const auto& st : steps) {
    page->source = st.source;
    app->Light.Channels[0].Value = st.red;
    page->requestRun(true);
    Poll();
    EXPECT_EQ(eng->count("DesignTemplate"), st.builds) << st.source << " " << st.red;
    EXPECT_EQ(page->designInfo.Tried, page->design->info.Tried);
  }
  EXPECT_NE(page->design, median);
  EXPECT_EQ(eng->count("RenderChannel"), 4);
}

TEST_F(BenchTest, ImageTemplateIsTheReferenceItself) {
  Load();
  page->designInfo = {true, {}, 4, 5, 30};  // as a registered design picture leaves it
  page->tplSource = "image";
  page->requestRun(true);
  Poll();
  EXPECT_EQ(page->tpl, page->reference);
  EXPECT_EQ(page->designInfo.Tried, 0);
  EXPECT_FALSE(page->designInfo.Registered);
  EXPECT_EQ(page->alignReference(), page->tpl);
}

TEST_F(BenchTest, EqualSettingsGiveABitIdenticalInput) {
  page->params.NoiseSigma = 8;
  page->params.Tx = 10;
  Load();
  const auto first = page->input;
  page->dirty = true;
  page->requestRun(true);
  Poll();
  ASSERT_NE(page->input, first);
  EXPECT_TRUE(*page->input == *first);
}

TEST_F(BenchTest, WorkingScaleOneCopiesTheSource) {
  page->scale = 1;
  Load();
  EXPECT_EQ(eng->count("DownsampleArea"), 0);
  ASSERT_TRUE(page->reference);
  EXPECT_TRUE(*page->reference == app->Scene->Median);
  EXPECT_EQ(page->lastScale, 1);
  EXPECT_EQ(page->reportW, 240);
}

TEST_F(BenchTest, EditDuringARunLeavesTheReportStale) {
  Load();
  page->requestRun(true);  // synchronous: the work is done, its apply step waits for Poll
  page->rois[0].X += 10;
  page->dirty = true;
  EXPECT_TRUE(app->Jobs.Busy("align"));
  Poll();
  EXPECT_TRUE(page->dirty);
  EXPECT_TRUE(page->reportStale());
  auto text = [&] {
    std::vector<std::string> out;
    for (const auto& l : page->verdictLines()) out.push_back(l.text);
    return out;
  };
  EXPECT_THAT(text(),
              ::testing::Contains("Parameters changed; the results below are from the previous run. Run again."));
  page->requestRun(false);
  EXPECT_THAT(text(), ::testing::Contains("Recalculating; the results below are still the previous ones."));
  Poll();
  EXPECT_FALSE(page->reportStale());
  EXPECT_FALSE(page->dirty);
}

TEST_F(BenchTest, ViewChangedDuringARunShowsTheViewJobsPicture) {
  Load();
  page->requestRun(true);
  page->viewKind = "input";
  Poll();  // the run's apply asks for the view
  Poll();
  const auto* shown = Shown();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Pix == ui::PackGray(*page->input));
}

// A view job packed with the previous fit and finishing after a new run neither takes the
// resampling back nor shows it.
TEST_F(BenchTest, AViewOfAnOlderFitIsDropped) {
  Load();
  page->viewKind = "aligned";
  page->requestView();
  Poll();
  const auto before = page->alignFit();
  ASSERT_TRUE(before);
  page->rois[0].X += 7;
  page->rois[1].Y -= 5;
  page->dirty = true;
  page->requestRun(true);  // the run finishes first, then the view asked for meanwhile
  page->requestView();
  Poll();
  const auto fit = page->alignFit();
  ASSERT_TRUE(fit);
  ASSERT_NE(*fit, *before);
  ASSERT_TRUE(page->aligned);
  EXPECT_EQ(page->aligned->fit, *fit);
  EXPECT_TRUE(page->alignedNow());
  const auto* shown = Shown();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->Pix == ui::PackGray(page->aligned->re.Image));
}

TEST_F(BenchTest, FewerThanTwoBoxesRebuildButDoNotAlign) {
  Load();
  const auto report = page->report;
  const auto input = page->input;
  page->rois.resize(1);
  page->dirty = true;
  page->requestRun(true);
  EXPECT_EQ(app->hint, "At least 2 ROIs are required");
  Poll();
  EXPECT_EQ(eng->count("AlignWithRois"), 1);
  EXPECT_NE(page->input, input);
  EXPECT_EQ(page->report, report);
  EXPECT_TRUE(page->reportStale());
}

TEST_F(BenchTest, RebuildFailureChangesNothingButTheHint) {
  Load();
  const auto tpl = page->tpl, input = page->input;
  const auto report = page->report;
  for (int which = 0; which < 2; ++which) {
    eng->failDownsample = which == 0 ? "DownsampleArea: invalid factor 0" : "";
    eng->failDesign = which == 1 ? "MaterialStats: size mismatch" : "";
    page->scale = 4;  // a new scale: the design cache cannot serve it
    page->dirty = true;
    page->requestRun(true);
    Poll();
    EXPECT_EQ(app->hint,
              which == 0 ? "Error: DownsampleArea: invalid factor 0" : "Error: MaterialStats: size mismatch");
    EXPECT_EQ(page->tpl, tpl);
    EXPECT_EQ(page->input, input);
    EXPECT_EQ(page->report, report);
    EXPECT_TRUE(page->dirty);
  }
}

TEST_F(BenchTest, ModelLoadDuringAJobDropsItsResult) {
  Load();
  page->requestRun(true);
  page->requestView();
  const auto next = TexturedScene(200, 160);
  page->Deactivate();
  app->Scene = next;
  page->ModelLoaded();
  Poll();
  EXPECT_FALSE(page->report);
  EXPECT_FALSE(page->tpl);
  EXPECT_TRUE(page->dirty);
  EXPECT_EQ(page->rois, next->MachineRois);
}

TEST_F(BenchTest, SelftestRestoresTheMachineBoxesWhenFewerThanTwo) {
  Load();
  page->rois.resize(1);
  page->Selftest();
  EXPECT_EQ(page->rois, app->Scene->MachineRois);
  Poll();
  EXPECT_EQ(eng->count("AlignWithRois"), 2);
  page->rois.push_back({"X", 0, 0, 40, 40});
  page->Selftest();  // enough boxes: they stay
  EXPECT_EQ(page->rois.size(), 3u);
}

TEST_F(BenchTest, NothingRunsWithoutAModel) {
  page->Activate();
  page->requestView();
  EXPECT_TRUE(Poll().empty());
  EXPECT_EQ(eng->calls.size(), 0u);
}

TEST_F(BenchTest, LightChangeRebuildsOnlyWithTheLightSource) {
  Load();
  page->LightChanged();
  EXPECT_TRUE(Poll().empty());
  page->source = "light";
  page->LightChanged();
  EXPECT_EQ(Poll(), std::vector<std::string>{"align"});
  EXPECT_EQ(eng->count("RenderChannel"), 1);
}

}  // namespace
}  // namespace quev::app::align

namespace quev::app::align {
namespace {

// The jobs on real workers: the run, then a view change while it may still be under way.
TEST(BenchThreaded, RunAndViewJobsApplyOnThePollingThread) {
  initPackage();
  MergeTexts();
  auto app = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Threaded);
  AlignPanel page(*app);
  app->Scene = testing::TexturedScene();
  page.tplSource = "image";
  page.ModelLoaded();
  page.Activate();
  page.chooseView("alignedDiff");
  for (int i = 0; i < 5000 && (app->Jobs.Busy("align") || app->Jobs.Busy("align-view") || !page.aligned); ++i) {
    app->Jobs.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(page.report);
  EXPECT_FALSE(page.dirty);
  EXPECT_EQ(page.alignedNow(), page.aligned);
  app.reset();
  initPackage();
}

}  // namespace
}  // namespace quev::app::align
