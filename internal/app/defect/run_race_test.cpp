// Changes made while an inspection run works: edits, loads and board changes are kept, and an
// explicit inspection is not lost to a request that replaces it. The synchronous runner forces
// the order: the run's worker is done, its apply step waits for Poll.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/defect/run_fixture_test.hpp"
#include "common/temp_dir.hpp"
#include "inspect/paramsfile.hpp"

namespace quev::app::defect {
namespace {

using testing::RunTest;

class RaceTest : public RunTest {
 protected:
  // Every run applied, including the ones requested by apply steps.
  void PollAll() {
    while (!Poll().empty()) {
    }
  }
  common::TempDir dir_{"quev-race"};
};

TEST_F(RaceTest, ChangesMadeWhileARunLearnsAreKept) {
  inspect::Params file = inspect::DefaultParams();
  file.EdgeMargin = 3;
  file.Materials[3].Low = 11;
  file.Materials[3].High = 201;
  struct Case {
    const char* name;
    bool manual;
    std::function<void(DefectPanel&)> during;  // after the learning run's worker, before its apply
    std::function<void(DefectPanel&)> check;
  } cases[] = {
      {"parameters loaded", false,
       [&](DefectPanel& p) {
         inspect::ParamsFile f;
         f.Channels["red"] = {true, file};
         ASSERT_TRUE(inspect::WriteParamsFile(dir_.path() / "inspect.json", f));
         p.snapSrc.path = dir_.path().string();
         ASSERT_TRUE(p.loadParamsFile());
         p.requestRun();
       },
       [&](DefectPanel& p) {
         EXPECT_EQ(p.inspectParams[0], file);
         EXPECT_TRUE(p.learned[0]);
         EXPECT_EQ(p.inspMsg.key, "defect.params.loaded");
         EXPECT_TRUE(p.lastReport);
       }},
      {"size edited", true,
       [&](DefectPanel& p) {
         p.inspectParams[0].Materials[3].Size = 7;
         p.requestRun();
       },
       [&](DefectPanel& p) {
         EXPECT_EQ(p.inspectParams[0].Materials[3].Size, 7);
         // The inspection asked for is made again with the set the page shows, and learns.
         EXPECT_TRUE(p.learned[0]);
         EXPECT_TRUE(p.lastReport);
         EXPECT_FALSE(p.inspectNow);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DefectPanel& p = Make();
    p.manual = c.manual;
    if (c.manual) p.RunInspect();
    else p.requestRun();
    c.during(p);
    PollAll();
    c.check(p);
  }
}

TEST_F(RaceTest, LimitsLearnedOnAnEarlierBoardDoNotCountAsLearned) {
  DefectPanel& p = Make();
  testing::FakeBoard& board = Board();
  p.manual = true;
  p.RunInspect();
  // The board learned anew while the run learned on the earlier one.
  board.learnRev = 2;
  p.LightChanged();
  PollAll();
  EXPECT_FALSE(p.learned[0]);
  engine->Take();
  p.RunInspect();
  PollAll();
  EXPECT_EQ(engine->Take().learn, 1);
  EXPECT_TRUE(p.learned[0]);
}

TEST_F(RaceTest, AnExplicitInspectionSurvivesARequestThatReplacesIt) {
  struct Case {
    const char* name;
    std::function<void(DefectPanel&)> replace;
  } cases[] = {
      {"light changed", [](DefectPanel& p) { p.LightChanged(); }},
      {"capture asked for", [](DefectPanel& p) { p.RequestCapture(); }},
      {"inspection asked again", [](DefectPanel& p) { p.RunInspect(); }},
      {"relearn", [](DefectPanel& p) {
         p.requestRelearn();
         p.requestRun();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DefectPanel& p = Make();
    p.manual = true;
    p.requestRun();  // a run that only shows the capture is under way
    p.RunInspect();  // waits behind it
    c.replace(p);    // takes its place
    engine->Take();
    PollAll();
    EXPECT_EQ(engine->Take().inspect, 1);
    EXPECT_TRUE(p.lastReport);
    EXPECT_FALSE(p.inspectNow);
  }
}

// The same races on real workers, where the edits may land before, during or after the run.
TEST_F(RaceTest, ThreadedRunsKeepTheEditsAndApplyOnThePollingThread) {
  DefectPanel& p = Make("teach", true, Jobs::Mode::Threaded);
  Board();
  p.manual = true;
  p.requestRun();
  p.RunInspect();
  p.inspectParams[0].Materials[3].Size = 7;
  p.requestRun();
  p.LightChanged();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (app->Jobs.AnyBusy() && std::chrono::steady_clock::now() < deadline) {
    app->Jobs.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(app->Jobs.AnyBusy());
  EXPECT_EQ(p.inspectParams[0].Materials[3].Size, 7);
  EXPECT_TRUE(p.learned[0]);
  EXPECT_TRUE(p.lastReport);
  EXPECT_FALSE(p.inspectNow);
}

}  // namespace
}  // namespace quev::app::defect
