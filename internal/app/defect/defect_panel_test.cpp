// The defect page's defaults, life cycle, self-test hook and small operations.
#include "app/defect/defect_panel.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"
#include "app/registry.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

// Records the page's calls into the live link and capture studio.
struct RecordingStudio : studioServices {
  std::vector<std::string> calls;
  size_t strokesAtScenario = 0;
  void Tick(DefectPanel&) override { calls.push_back("tick"); }
  void Close(DefectPanel&) override { calls.push_back("close"); }
  void resetSnap(DefectPanel&) override { calls.push_back("resetSnap"); }
  void scenarioModelLoaded(DefectPanel& p) override {
    calls.push_back("scenario");
    strokesAtScenario = p.strokes.size();
  }
};

std::shared_ptr<core::DefectStroke> Spot(double x, double y) {
  auto s = std::make_shared<core::DefectStroke>();
  s->X = x;
  s->Y = y;
  s->Radius = 3;
  return s;
}

// A 200 x 200 model with a large solid sr block, so that automatic specks fit.
std::shared_ptr<const model::Scene> SrScene() { return MakeScene(200, 200, core::kMaterialBase, core::kMaterialSR, 20, 20, 179, 179); }

TEST_F(DefectTest, EachModeStartsWithItsDefaults) {
  struct Case {
    const char* profile;
    bool board;
    core::WarpParams warp;
    bool showMarks, liveFollow;
    int64_t edgeMargin;  // the golden board's masks leave the edges out; without one the margin does
    const char* title;
  } cases[] = {
      {"teach", true, core::WarpParams{.Tx = 14, .Ty = -10, .ThetaDeg = 0.3}, false, true, 0, "Defect Detection"},
      {"teach", false, core::WarpParams{.Tx = 14, .Ty = -10, .ThetaDeg = 0.3}, false, true, 6, "Defect Detection"},
      {"studio", false, core::WarpParams{}, true, false, 6, "Defect Synthesis"},
  };
  Messages({}, {{"tab.defect", "Defect Detection"}, {"tab.synth", "Defect Synthesis"}}, {});
  for (const auto& c : cases) {
    CountingPanel& p = Make(c.profile, MakeScene(100, 100), nullptr, c.board);
    EXPECT_EQ(p.warp, c.warp) << c.profile;
    EXPECT_EQ(p.showMarks, c.showMarks) << c.profile;
    EXPECT_EQ(p.liveFollow, c.liveFollow) << c.profile;
    EXPECT_EQ(p.ID(), "defect") << c.profile;
    EXPECT_EQ(p.Title(), c.title) << c.profile;
    for (const auto& params : p.inspectParams) {
      inspect::Params want = newInspectParams();
      want.EdgeMargin = c.edgeMargin;
      EXPECT_EQ(params, want) << c.profile;
    }
    EXPECT_EQ(p.freshParams().EdgeMargin, c.edgeMargin) << c.profile;
    EXPECT_EQ(p.renderRev, 1u);
    EXPECT_EQ(p.renderedRev, 0u);
    EXPECT_EQ(p.noise, (core::SensorNoise{0, 0, 1}));
    EXPECT_EQ(p.productOpts, core::DefaultProductOptions());
  }
}

TEST_F(DefectTest, NewInspectParamsInspectSrAndMetalWithLocalBackgroundOnMetalOnly) {
  const inspect::Params p = newInspectParams();
  EXPECT_EQ(p.EdgeMargin, 6);
  EXPECT_EQ(p.BackgroundRadius, 2);
  EXPECT_EQ(p.TileSize, 400);
  const bool enabled[] = {false, true, false, true};
  const bool local[] = {false, false, false, true};
  for (size_t m = 0; m < 4; ++m) {
    EXPECT_EQ(p.Materials[m].Enabled, enabled[m]) << m;
    EXPECT_EQ(p.Materials[m].LocalBackground, local[m]) << m;
    EXPECT_EQ(p.Materials[m].Low, 0) << m;
    EXPECT_EQ(p.Materials[m].High, 255) << m;
  }
  EXPECT_TRUE(p.Validate());
}

TEST_F(DefectTest, ModelLoadedLeavesOnlyTheAutomaticSpecksOfTheNewModel) {
  auto studio = std::make_shared<RecordingStudio>();
  CountingPanel& p = Make("teach", SrScene(), studio);
  // Everything a previous model left behind.
  p.strokes.push_back({Spot(50, 50), nullptr, true, false});
  p.strokes.push_back({nullptr, std::make_shared<core::SceneStroke>(), false, false});
  p.sel.set.insert(p.strokes[0].gv);
  p.lastReport = std::make_shared<inspect::Report>();
  p.lastProbe = inspect::ProbeReport{};
  p.probeRect = core::Rect{1, 2, 3, 4};
  p.golden = p.test = std::make_shared<core::GrayImage>(4, 4);
  p.alignData.raw = p.golden;
  p.alignData.alignOut = std::make_shared<AlignOutcome>();
  p.alignData.alignedRev = 3;
  p.user = {std::make_shared<core::GrayImage>(2, 2), "/x/a.png", "/x"};
  p.imgMsg = {"defect.img.loaded", "a.png", false};
  p.learned = {true, true, true};
  p.relearn = p.inspectNow = true;
  p.strokeSeed = 9;
  p.inspectParams[1].EdgeMargin = 12;
  p.um.active = true;
  p.productLenScale = 2;
  // What survives.
  p.tool = toolBrightLine;
  p.radius = 11;
  p.noise = {1, 2, 3};
  p.warp.Tx = 3;
  p.learnK = 2.5;
  p.channel = 2;
  p.viewKind = "diff";
  p.manual = true;
  const uint64_t rev = p.renderRev;

  p.ModelLoaded();

  const model::Scene& s = *app->Scene;
  const auto specks = core::DefaultTinyDefects(s.Material, s.W, s.H, 10, 7, 6);
  ASSERT_FALSE(specks.empty());
  ASSERT_EQ(p.strokes.size(), specks.size());
  for (size_t i = 0; i < specks.size(); ++i) {
    ASSERT_TRUE(p.strokes[i].gv);
    EXPECT_EQ(*p.strokes[i].gv, specks[i]);
    EXPECT_TRUE(p.strokes[i].isAuto && p.strokes[i].enabled);
  }
  EXPECT_TRUE(p.sel.set.empty());
  EXPECT_FALSE(p.lastReport || p.lastProbe || p.probeRect || p.golden || p.test);
  EXPECT_FALSE(p.alignData.raw || p.alignData.alignOut || p.alignData.aligned || p.alignData.tpl);
  EXPECT_EQ(p.alignData.alignedRev, 0);
  EXPECT_EQ(p.strokeSeed, 1u);
  EXPECT_GT(p.renderRev, rev);
  EXPECT_EQ(p.learned, (std::array<bool, 3>{}));
  EXPECT_FALSE(p.relearn || p.inspectNow || p.um.active);
  EXPECT_FALSE(p.user.img);
  EXPECT_EQ(p.user.path, "");
  EXPECT_EQ(p.user.dir, "/x");
  EXPECT_EQ(p.imgMsg.key, "");
  EXPECT_EQ(p.inspectParams[1], p.freshParams());
  EXPECT_EQ(p.productOpts, s.Product);
  EXPECT_EQ(p.productLenScale, 1);
  EXPECT_EQ(p.tool, toolBrightLine);
  EXPECT_EQ(p.radius, 11);
  EXPECT_EQ(p.noise, (core::SensorNoise{1, 2, 3}));
  EXPECT_EQ(p.warp.Tx, 3);
  EXPECT_EQ(p.learnK, 2.5);
  EXPECT_EQ(p.channel, 2);
  EXPECT_EQ(p.viewKind, "diff");
  EXPECT_TRUE(p.manual);
  EXPECT_EQ(studio->calls, (std::vector<std::string>{"resetSnap", "scenario"}));
  EXPECT_EQ(studio->strokesAtScenario, specks.size());  // the scenario comes after the specks
  EXPECT_EQ(p.runs + p.views, 0);  // the shell's Activate asks for the first run
}

TEST_F(DefectTest, ActivateRepacksOnlyACurrentReport) {
  struct Case {
    const char* name;
    const char* profile;
    bool report;
    uint64_t rendered;
    int runs, views;
  } cases[] = {
      {"current report", "teach", true, 1, 0, 1},
      {"inputs changed", "teach", true, 0, 1, 0},
      {"no report", "teach", false, 1, 1, 0},
      {"synthesis never stores a report", "studio", false, 1, 1, 0},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make(c.profile);
    if (c.report) p.lastReport = std::make_shared<inspect::Report>();
    p.renderedRev = c.rendered;
    p.Activate();
    EXPECT_TRUE(p.active) << c.name;
    EXPECT_EQ(p.runs, c.runs) << c.name;
    EXPECT_EQ(p.views, c.views) << c.name;
  }
}

TEST_F(DefectTest, DeactivateEndsEveryGestureAndTurnsDoubleClickFittingOn) {
  CountingPanel& p = Make("studio");
  p.Activate();
  p.dragging = p.paramsOpen = p.um.active = true;
  p.strokes.push_back({Spot(5, 5), nullptr, true, false});
  p.sel.set.insert(p.strokes[0].gv);
  p.sel.frame.emplace(ui::FramePolygon);
  auto press = [](ui::FrameTool& f, double x) { f.Pointer(ui::PointerEvent{ui::PointerPress, x, x, false}); };
  press(*p.sel.frame, 3);
  p.frame = ui::FrameTool(ui::FramePolygon);
  press(p.frame, 4);
  p.um.frame = ui::FrameTool(ui::FrameEllipse);
  ASSERT_TRUE(p.sel.frame->Busy() && p.frame.Busy());
  app->Viewer->SetDoubleClickFit(false);

  p.Deactivate();

  EXPECT_FALSE(p.active || p.dragging || p.paramsOpen || p.um.active);
  EXPECT_TRUE(p.sel.set.empty());
  EXPECT_FALSE(p.sel.frame->Busy() || p.frame.Busy());
  EXPECT_EQ(p.sel.frame->Kind(), ui::FramePolygon);
  EXPECT_EQ(p.um.frame.Kind(), ui::FrameEllipse);
  EXPECT_TRUE(app->Viewer->DoubleClickFit());
  EXPECT_EQ(p.strokes.size(), 1u);
}

TEST_F(DefectTest, LightChangedRerunsOnlyAShownPage) {
  CountingPanel& p = Make("studio");
  p.LightChanged();
  EXPECT_EQ(p.renderRev, 2u);
  EXPECT_EQ(p.runs, 0);
  p.active = true;
  p.LightChanged();
  EXPECT_EQ(p.renderRev, 3u);
  EXPECT_EQ(p.runs, 1);
}

// Sr everywhere but every 15th column: no 21 x 21 block anywhere.
std::shared_ptr<const model::Scene> Striped() {
  auto s = std::make_shared<model::Scene>(*MakeScene(100, 100, core::kMaterialSR));
  for (int64_t y = 0; y < 100; ++y)
    for (int64_t x = 0; x < 100; x += 15) s->Material[static_cast<size_t>(y * 100 + x)] = core::kMaterialBase;
  return s;
}

TEST_F(DefectTest, FindSrPointSearchesRingsAroundTheCentre) {
  struct Case {
    const char* name;
    std::shared_ptr<const model::Scene> scene;
    srPoint want;
  } cases[] = {
      {"no model", nullptr, {0, 0}},
      {"solid sr", MakeScene(100, 80, core::kMaterialSR), {50, 40}},
      {"no sr block", Striped(), {50, 50}},
      // Ring 8 tries o = -8 first, whose fourth candidate is (58, 42); (50, 42) would come at o = 0.
      {"off-centre block", MakeScene(100, 100, core::kMaterialBase, core::kMaterialSR, 40, 32, 68, 52), {58, 42}},
      {"1 x 1 model", MakeScene(1, 1, core::kMaterialSR), {0, 0}},
      {"too small for a block", MakeScene(20, 20, core::kMaterialSR), {10, 10}},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("studio", c.scene);
    EXPECT_EQ(p.findSrPoint(), c.want) << c.name;
  }
  // A map shorter than the model is never read past its end.
  auto s = std::make_shared<model::Scene>(*MakeScene(100, 100, core::kMaterialSR));
  s->Material.resize(50 * 100);
  CountingPanel& p = Make("studio", s);
  EXPECT_EQ(p.findSrPoint(), (srPoint{50, 50}));
}

TEST_F(DefectTest, SelftestPlacesABrightSpotOnAnEmptyPageThenTheBatch) {
  CountingPanel& ref = Make("studio", SrScene());
  ref.generateRandom(1, 10);
  std::vector<core::DefectStroke> batch = ref.gvStrokes();
  ASSERT_FALSE(batch.empty());

  CountingPanel& p = Make("studio", SrScene());
  const srPoint at = p.findSrPoint();
  p.Selftest();
  ASSERT_EQ(p.strokes.size(), batch.size() + 1);
  core::DefectStroke spot;
  spot.X = static_cast<double>(at.x);
  spot.Y = static_cast<double>(at.y);
  spot.Radius = 6;
  spot.DeltaGv = 60;
  spot.Softness = 0.3;
  spot.Seed = 1;
  EXPECT_EQ(*p.strokes[0].gv, spot);
  EXPECT_TRUE(p.strokes[0].enabled);
  EXPECT_FALSE(p.strokes[0].isAuto);
  EXPECT_EQ(p.strokeSeed, 2u);
  for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(*p.strokes[i + 1].gv, batch[i]) << i;
  EXPECT_EQ(p.runs, 1);

  // With strokes already there only the batch is added.
  p.Selftest();
  EXPECT_EQ(p.strokes.size(), 2 * batch.size() + 1);
  EXPECT_EQ(p.strokeSeed, 2u);
  EXPECT_EQ(p.runs, 2);
}

TEST_F(DefectTest, AutomaticSpecksAreReplacedAsAGroup) {
  CountingPanel& p = Make("studio", SrScene());
  auto hand = Spot(30, 30);
  auto scene = std::make_shared<core::SceneStroke>();
  p.strokes.push_back({hand, nullptr, false, false});
  p.addAutoDefects();
  const size_t specks = p.strokes.size() - 1;
  ASSERT_GT(specks, 0u);
  p.strokes.push_back({nullptr, scene, true, false});
  p.sel.set = {hand, p.strokes[1].gv};

  p.addAutoDefects();  // again: still one set, after the others
  ASSERT_EQ(p.strokes.size(), specks + 2);
  EXPECT_EQ(p.strokes[0].gv, hand);
  EXPECT_EQ(p.strokes[1].scene, scene);
  EXPECT_EQ(p.sel.set, (std::set<std::shared_ptr<core::DefectStroke>>{hand}));  // a selected speck left

  const uint64_t rev = p.renderRev;
  p.autoCount = 0;
  p.addAutoDefects();
  ASSERT_EQ(p.strokes.size(), 2u);
  EXPECT_FALSE(p.strokes[0].enabled);  // flags kept
  EXPECT_EQ(p.renderRev, rev + 1);

  p.strokes.clear();
  p.removeAutoDefects();
  EXPECT_EQ(p.renderRev, rev + 1);  // nothing to remove, nothing to render
}

TEST_F(DefectTest, RandomBatchesTakeTheRangesInEitherOrder) {
  CountingPanel& a = Make("studio", SrScene());
  a.randomRadiusMin = 8;
  a.randomRadiusMax = 2;
  a.randomValueMin = 80;
  a.randomValueMax = 30;
  a.generateRandom(3, 12);
  const auto reversed = a.gvStrokes();
  CountingPanel& b = Make("studio", SrScene());
  b.generateRandom(3, 12);
  EXPECT_EQ(reversed, b.gvStrokes());
  EXPECT_EQ(b.renderRev, 2u);
  EXPECT_EQ(b.strokeSeed, 1u);
  EXPECT_EQ(b.runs, 0);  // the callers request the run

  b.randomMaterial = core::kMaterialMetal;  // there is no metal
  b.generateRandom(3, 12);
  EXPECT_EQ(b.gvStrokes(), reversed);
  EXPECT_EQ(b.renderRev, 3u);

  CountingPanel& none = Make("studio", nullptr);
  none.generateRandom(3, 12);
  EXPECT_TRUE(none.strokes.empty());
  EXPECT_EQ(none.renderRev, 1u);
}

TEST_F(DefectTest, RendersTakeCopiesOfTheEnabledStrokesInOrder) {
  CountingPanel& p = Make("studio");
  auto sceneA = std::make_shared<core::SceneStroke>(core::SceneStroke{.X = 1});
  auto sceneB = std::make_shared<core::SceneStroke>(core::SceneStroke{.X = 2});
  p.strokes = {{Spot(1, 1), nullptr, true, false},
               {nullptr, sceneA, true, false},
               {Spot(2, 2), nullptr, false, false},
               {Spot(3, 3), nullptr, true, true},
               {nullptr, sceneB, false, false}};
  std::vector<core::DefectStroke> gv = p.gvStrokes();
  ASSERT_EQ(gv.size(), 2u);
  EXPECT_EQ(gv[0].X, 1);
  EXPECT_EQ(gv[1].X, 3);
  gv[0].X = 99;
  EXPECT_EQ(p.strokes[0].gv->X, 1);
  ASSERT_EQ(p.sceneStrokes().size(), 1u);
  EXPECT_EQ(p.sceneStrokes()[0].X, 1);
}

TEST_F(DefectTest, SmallOperationsTouchOnlyTheCurrentChannel) {
  CountingPanel& p = Make("teach");
  p.channel = 1;
  p.learned = {true, true, true};
  p.inspectParams[0].EdgeMargin = p.inspectParams[1].EdgeMargin = 9;
  p.resetInspect();
  EXPECT_EQ(p.learned, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(p.inspectParams[1], p.freshParams());
  EXPECT_EQ(p.inspectParams[0].EdgeMargin, 9);
  p.requestRelearn();
  EXPECT_TRUE(p.relearn && p.inspectNow);
  EXPECT_EQ(p.runs, 0);
}

TEST_F(DefectTest, TheStudioSeamGetsTheTickAndTheCloseAndItsDefaultDoesNothing) {
  auto studio = std::make_shared<RecordingStudio>();
  CountingPanel& p = Make("teach", MakeScene(10, 10), studio);
  p.Tick();
  p.Close();
  EXPECT_EQ(studio->calls, (std::vector<std::string>{"tick", "close"}));

  studioServices stub;
  auto fetched = stub.liveFetch(nullptr, 1, {}, 0, true, true, 10, 10);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().Message(), "not connected to the camera studio");
  {
    // The default looks the program up: none named, none beside the tests, none on this path.
    const common::ScopedEnv exe("QUEV_CAMERA_EXE", std::nullopt), path("PATH", "/nonexistent");
    EXPECT_EQ(stub.findCameraExe(), "");
  }
  EXPECT_FALSE(stub.drawSnapSection(p));
}

TEST_F(DefectTest, RegistrationMakesTheInspectionAndSynthesisPagesForAdministrators) {
  RegisterDefectPanels();
  const std::vector<panelCtor> reg = panelRegistry();  // in registration order
  auto a = NewApp(std::nullopt, "", "light", "teach", Jobs::Mode::Synchronous);
  ASSERT_EQ(reg.size(), 2u);
  struct Want {
    int order;
    const char* profile;
    defectMode mode;
  } want[] = {{4, "teach", defectModeInspect}, {1, "studio", defectModeSynth}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(reg[i].order, want[i].order);
    EXPECT_EQ(reg[i].profiles, std::vector<Profile>{want[i].profile});
    EXPECT_EQ(reg[i].roles, std::vector<access::Role>{access::Role::Admin});
    auto made = reg[i].make(*a);
    auto* d = dynamic_cast<DefectPanel*>(made.get());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->mode, want[i].mode);
  }
}

}  // namespace
}  // namespace quev::app::defect
