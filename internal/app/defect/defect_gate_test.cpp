// The defect page's alignment state, the inspection gate, the region test and the accessors.
#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;
using testing::FakeBoard;
using testing::MakeScene;

std::shared_ptr<const AlignOutcome> Outcome(int rev, bool usable, uint64_t goldenRev) {
  auto o = std::make_shared<AlignOutcome>();
  o->Rev = rev;
  o->Usable = usable;
  o->GoldenRev = goldenRev;
  return o;
}

TEST_F(DefectTest, TheGateFollowsTheFlowTheOutcomeAndTheBoard) {
  enum BoardKind { noBoard, readyFull, readyEmpty, notReady };
  struct Case {
    const char* name;
    const char* profile;
    bool flow, armed;
    int outcomeRev;  // relative to the flow's revision; -99: no outcome
    bool usable;
    BoardKind board;
    uint64_t goldenRev;  // the outcome's; the fake board's AlignRev is 5
    alignState want;
    bool blocked;
  } cases[] = {
      {"studio: no flow, no board", "studio", false, false, -99, false, noBoard, 0, alignOff, false},
      {"teach, not armed", "teach", true, false, -99, false, noBoard, 0, alignOff, true},
      {"armed, no outcome", "teach", true, true, -99, false, noBoard, 0, alignWorking, true},
      {"armed, stale outcome", "teach", true, true, -1, true, noBoard, 0, alignWorking, true},
      {"usable, no board", "teach", true, true, 0, true, noBoard, 0, alignDone, false},
      {"unusable", "teach", true, true, 0, false, noBoard, 0, alignFailed, true},
      {"board moved on", "teach", true, true, 0, true, readyFull, 4, alignWorking, true},
      {"usable for the board", "teach", true, true, 0, true, readyFull, 5, alignDone, false},
      {"unusable for the board", "teach", true, true, 0, false, readyFull, 5, alignFailed, true},
      {"board not ready", "teach", true, true, 0, true, notReady, 0, alignDone, true},
      // An empty board records GoldenRev 0 and is no template source: the state settles and
      // the board itself blocks.
      {"empty board", "teach", true, true, 0, true, readyEmpty, 0, alignDone, true},
      {"studio board not ready", "studio", false, false, -99, false, notReady, 0, alignOff, true},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make(c.profile);
    if (!c.flow) {
      app->align.reset();
    } else {
      ASSERT_TRUE(app->align) << c.name;
      app->align->modelLoaded(app->Scene);
      app->align->SetRois({{"A", 10, 10, 20, 20}, {"B", 60, 60, 20, 20}});
      if (c.armed) {
        ASSERT_TRUE(app->align->Arm()) << c.name;
      }
    }
    if (c.outcomeRev != -99) p.alignData.alignOut = Outcome(app->align->Rev + c.outcomeRev, c.usable, c.goldenRev);
    if (c.board != noBoard) {
      FakeBoard& b = Board();
      b.ready = c.board != notReady;
      b.empty = c.board == readyEmpty;
    }
    EXPECT_EQ(p.AlignState(), c.want) << c.name;
    EXPECT_EQ(p.InspectBlocked(), c.blocked) << c.name;
  }
}

TEST_F(DefectTest, AlignStateKeysNameEveryValue) {
  struct Case {
    int v;
    const char* key;
  } cases[] = {{0, "off"}, {1, "working"}, {2, "done"}, {3, "failed"}, {7, "off"}, {-1, "off"}};
  for (const auto& c : cases) EXPECT_STREQ(key(static_cast<alignState>(c.v)), c.key) << c.v;
}

TEST_F(DefectTest, TheAlignedImageIsHandedOutOnlyWhenTheAlignmentIsDone) {
  CountingPanel& p = Make("teach");
  app->align->modelLoaded(app->Scene);
  app->align->SetRois({{"A", 10, 10, 20, 20}, {"B", 60, 60, 20, 20}});
  ASSERT_TRUE(app->align->Arm());
  auto img = std::make_shared<const core::GrayImage>(100, 100);
  p.alignData.aligned = img;
  p.alignData.raw = std::make_shared<const core::GrayImage>(100, 100);
  p.alignData.alignOut = Outcome(app->align->Rev, true, 0);
  EXPECT_EQ(p.AlignedImage(), img);
  EXPECT_EQ(p.Raw(), p.alignData.raw);
  EXPECT_EQ(p.AlignOutcome(), p.alignData.alignOut);
  app->align->Disarm();
  EXPECT_EQ(p.AlignedImage(), nullptr);
}

TEST_F(DefectTest, TestRegionsShareTheBoardsMapAndTheSkipMaskOfTheInspectedImage) {
  CountingPanel& p = Make("teach");
  const auto scene = app->Scene;
  auto derived = std::make_shared<gb::goldenDerived>();
  derived->rev = 1;
  derived->material.assign(100 * 100, core::kMaterialMetal);
  auto noData = std::make_shared<const common::Bytes>(100 * 100, 1);
  auto aligned = std::make_shared<const core::GrayImage>(100, 100);
  auto other = std::make_shared<const core::GrayImage>(100, 100);
  auto usable = std::make_shared<AlignOutcome>();
  usable->Usable = true;
  usable->NoData = noData;
  auto unusable = std::make_shared<AlignOutcome>(*usable);
  unusable->Usable = false;

  struct Case {
    const char* name;
    bool board, ready, sameScene;
    std::shared_ptr<const AlignOutcome> out;
    std::shared_ptr<const core::GrayImage> test;
    bool boardMap, skip;
  } cases[] = {
      {"no board", false, false, false, nullptr, nullptr, false, false},
      {"ready board of the model", true, true, true, nullptr, nullptr, true, false},
      {"board not ready", true, false, true, nullptr, nullptr, false, false},
      {"board of another model", true, true, false, nullptr, nullptr, false, false},
      {"inspected the aligned image", true, true, true, usable, aligned, true, true},
      {"inspected another image", true, true, true, usable, other, true, false},
      {"alignment not usable", true, true, true, unusable, aligned, true, false},
  };
  for (const auto& c : cases) {
    app->golden.reset();
    if (c.board) {
      FakeBoard& b = Board();
      b.ready = c.ready;
      b.derived = derived;
      if (!c.sameScene) b.scene = MakeScene(100, 100);
    }
    p.alignData.alignOut = c.out;
    p.alignData.aligned = aligned;
    p.test = c.test;
    const gb::sharedRegions r = p.testRegions(scene);
    EXPECT_EQ(r.Width, 100) << c.name;
    EXPECT_EQ(r.Height, 100) << c.name;
    ASSERT_TRUE(r.Material) << c.name;
    // Shared, not copied.
    EXPECT_EQ(r.Material->data(), c.boardMap ? derived->material.data() : scene->Material.data()) << c.name;
    EXPECT_EQ(r.Skip, c.skip ? noData : nullptr) << c.name;
  }
  EXPECT_FALSE(p.testRegions(nullptr).Material);
}

TEST_F(DefectTest, OtherPagesFindTheDefectPageAmongAllPages) {
  EXPECT_EQ(defectPanelOf(nullptr), nullptr);
  CountingPanel& p = Make("teach");
  EXPECT_EQ(defectPanelOf(app.get()), &p);
  app->panels.clear();  // a role that cannot see it: the code still finds it
  EXPECT_EQ(defectPanelOf(app.get()), &p);
  StubPanel impostor(*app, "defect", "tab.defect");
  app->allPanels.insert(app->allPanels.begin(), &impostor);
  EXPECT_EQ(defectPanelOf(app.get()), nullptr);  // the first "defect" is no defect page
  app->allPanels.clear();
  EXPECT_EQ(defectPanelOf(app.get()), nullptr);
}

TEST_F(DefectTest, ChannelAndInspectRequestsRunOnlyWhenTheyMeanSomething) {
  CountingPanel& p = Make("teach");
  p.SetChannel(0);
  EXPECT_EQ(p.runs, 0);
  p.SetChannel(2);
  EXPECT_EQ(p.Channel(), 2);
  EXPECT_EQ(p.renderRev, 2u);
  EXPECT_EQ(p.runs, 1);
  p.RunInspect();
  EXPECT_TRUE(p.inspectNow);
  EXPECT_EQ(p.runs, 2);
  p.RequestCapture();
  EXPECT_EQ(p.runs, 3);

  struct Case {
    const char* name;
    const char* profile;
    std::shared_ptr<const model::Scene> scene;
  } cases[] = {{"synthesis", "studio", MakeScene(10, 10)}, {"no model", "teach", nullptr}};
  for (const auto& c : cases) {
    CountingPanel& q = Make(c.profile, c.scene);
    q.RunInspect();
    EXPECT_FALSE(q.inspectNow) << c.name;
    EXPECT_EQ(q.runs, 0) << c.name;
  }
}

}  // namespace
}  // namespace quev::app::defect
