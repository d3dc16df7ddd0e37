// The golden board's queue, requests, revisions, undo history, store and model changes.
#include "app/golden/golden_board.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/golden/golden_fixture_test.hpp"
#include "app/golden/golden_jobs.hpp"
#include "app/selftest.hpp"
#include "golden/morph.hpp"
#include "golden/store.hpp"

namespace quev::app::golden::testing {
namespace {

struct Revs {
  uint64_t rev, learn, align;
  bool operator==(const Revs&) const = default;
};
Revs RevsOf(const goldenBoard& b) { return {boardState::rev(b), boardState::learnRev(b), boardState::alignRev(b)}; }

TEST_F(BoardTest, FirstBuildMakesTheAutomaticMaskAndDerivesIt) {
  goldenBoard& b = Make();
  EXPECT_FALSE(b.Busy());
  ASSERT_TRUE(b.Metal());
  EXPECT_TRUE(b.Ready());
  EXPECT_FALSE(b.Empty());
  EXPECT_EQ(b.Message().key, "golden.msg.auto");
  EXPECT_FALSE(b.Message().err);
  // Metal renders brighter than the SR around it: the threshold keeps exactly the metal block.
  EXPECT_EQ(b.Metal()->Count(), kPcbMetal);
  EXPECT_EQ(b.Range().hi, 255);
  EXPECT_EQ(boardState::appLo(b), b.Range().lo);
  EXPECT_FALSE(b.Confirmed());
  EXPECT_EQ(RevsOf(b), (Revs{2, 2, 2}));
  EXPECT_EQ(defect->runs, 1);
  EXPECT_EQ(app->Scene->W * app->Scene->H, static_cast<int64_t>(b.Derived()->material.size()));

  const pixelInfo in = b.PixelInfo(21, 17);
  EXPECT_TRUE(in.ok && in.metal);
  EXPECT_FALSE(in.inspect);  // inside the 4-pixel padding band
  EXPECT_TRUE(b.PixelInfo(30, 24).inspect);
  EXPECT_TRUE(b.PixelInfo(8, 40).sr);
  EXPECT_FALSE(b.PixelInfo(8, 40).metal);
  EXPECT_FALSE(b.PixelInfo(64, 0).ok);
  EXPECT_FALSE(b.PixelInfo(-1, 0).ok);
}

TEST_F(BoardTest, InspectionRegionsComeFromTheReadyBoardOfThatModel) {
  goldenBoard& b = Make();
  const ScenePtr scene = app->Scene;
  sharedRegions r = inspectRegionsFor(app.get(), scene);
  EXPECT_EQ(r.Material.get(), &b.Derived()->material);
  EXPECT_EQ(std::tie(r.Width, r.Height), std::tie(scene->W, scene->H));
  const ScenePtr other = Pcb();
  EXPECT_EQ(inspectRegionsFor(app.get(), other).Material.get(), &other->Material);
  app->golden->modelLoaded(scene);  // a new build: not ready until it is applied
  EXPECT_FALSE(b.Ready());
  EXPECT_EQ(inspectRegionsFor(app.get(), scene).Material.get(), &scene->Material);
}

TEST_F(BoardTest, WaitingRequestsMergeOnlyWithTheSameMergeableKind) {
  goldenBoard& b = Make();
  b.Auto();  // runs: the requests below wait behind it
  ASSERT_TRUE(boardState::running(b));
  for (int lo : {100, 110, 120}) b.SetRange(lo, 255, false);
  ASSERT_EQ(boardState::queue(b).size(), 1u);
  EXPECT_EQ(boardState::queue(b).back().kind, goldenOpRange);
  EXPECT_EQ(boardState::queue(b).back().lo, 120);
  b.Morph(morphErode, 1);
  b.SetRange(90, 255, false);
  EXPECT_EQ(boardState::queue(b).size(), 3u);
  EXPECT_EQ(Settle(), 4);
  EXPECT_EQ(boardState::appLo(b), 90);

  b.Auto();
  for (int i = 0; i < 60; ++i) b.SetRange(i, 255, false);
  EXPECT_EQ(Settle(), 2);  // the running job and one range job
  EXPECT_EQ(boardState::appLo(b), 59);
}

TEST_F(BoardTest, RequestsClampAndRefuseAsTheyShould) {
  goldenBoard& b = Make();
  b.Auto();  // keep the queue visible
  boardState::queue(b).clear();
  b.SetPadding(65);
  EXPECT_EQ(b.Padding(), 64);
  EXPECT_EQ(boardState::queue(b).size(), 1u);
  b.SetPadding(65);
  EXPECT_EQ(boardState::queue(b).size(), 1u);
  boardState::queue(b).clear();

  b.SetRange(300, 10, false);
  EXPECT_EQ(b.Range(), (grayRange{255, 255, false}));
  b.SetRange(-5, -9, true);
  EXPECT_EQ(b.Range(), (grayRange{0, 0, true}));
  boardState::queue(b).clear();

  const double nan = std::numeric_limits<double>::quiet_NaN();
  g::Shape big{g::ShapeKind::Polygon, {}, {}, std::vector<g::Pt>(4097, g::Pt{1, 1})};
  for (int i = 0; i < 4097; ++i) big.Points[i] = {std::cos(i * 0.01) * 5 + 10, std::sin(i * 0.01) * 5 + 10};
  b.Morph(morphOpen, 0);
  b.AreaFilter(1, true);
  b.AddUserRegion(g::Target::Metal, Rect(nan, 1, 5, 5));
  b.AddUserRegion(g::Target::SR, big);
  b.AddUserRegion(static_cast<g::Target>(2), Rect(1, 1, 5, 5));
  b.RemoveUserRegion(0);  // no regions yet
  b.SetChannel(0);
  b.SetView(b.View());
  EXPECT_TRUE(boardState::queue(b).empty());

  b.Morph(morphDilate, 300);
  ASSERT_EQ(boardState::queue(b).size(), 1u);
  EXPECT_EQ(boardState::queue(b).back().n, 256);
  b.AddShape(Rect(1, 1, 3, 3), 999);
  EXPECT_EQ(boardState::queue(b).back().minGV, 255);
  goldenView v = b.View();
  v.Opacity = 150;
  b.SetView(v);
  EXPECT_EQ(b.View().Opacity, 100);
  Settle();

  app->golden->modelLoaded(nullptr);
  for (auto st : {b.Save(), b.Load()}) {
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().Message(), "golden: no model");
  }
  b.Auto();
  EXPECT_FALSE(b.Busy());
}

TEST_F(BoardTest, EditsRaiseTheirRevisionsAndAskForOneRunPerDerivedSet) {
  goldenBoard& b = Make();
  struct Case {
    const char* name;
    std::function<void()> edit;
    Revs step;
  } cases[] = {
      {"mask edit", [&] { b.Morph(morphDilate, 1); }, {1, 1, 1}},
      {"padding", [&] { b.SetPadding(2); }, {1, 1, 0}},
      {"SR inset", [&] { b.SetSRInset(1); }, {1, 1, 0}},
      {"region", [&] { b.AddUserRegion(g::Target::SR, Rect(2, 2, 8, 8)); }, {1, 0, 0}},
      {"region removed", [&] { b.RemoveUserRegion(0); }, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    const Revs before = RevsOf(b);
    const int runs = defect->runs;
    c.edit();
    Settle();
    EXPECT_EQ(RevsOf(b), (Revs{before.rev + c.step.rev, before.learn + c.step.learn, before.align + c.step.align}))
        << c.name;
    EXPECT_EQ(defect->runs, runs + 1) << c.name;
    EXPECT_TRUE(b.Ready()) << c.name;
  }
}

TEST_F(BoardTest, RegionEditsThatChangeNothingLeaveTheBoardAlone) {
  goldenBoard& b = Make();
  b.AddUserRegion(g::Target::Metal, Rect(11, 9, 14, 12));
  Settle();
  ASSERT_EQ(b.UserMask().Regions.size(), 1u);
  ASSERT_TRUE(b.Save());
  Settle();
  ASSERT_TRUE(b.Confirmed());

  g::UserMask full;
  for (int i = 0; i < 256; ++i) full = full.With({g::Target::SR, Rect(1, 1, 2 + i * 0.01, 3)});
  struct Case {
    const char* name;
    std::function<void()> prepare, edit;
  } cases[] = {
      {"clearing a target without regions", [] {}, [&] { b.ClearUserMask(g::Target::SR, false); }},
      {"adding to a full list", [&] { boardState::user(b) = full; },
       [&] { b.AddUserRegion(g::Target::SR, Rect(3, 3, 9, 9)); }},
  };
  for (const auto& c : cases) {
    c.prepare();
    boardState::confirmed(b) = true;
    boardState::msgKey(b) = "golden.msg.saved";
    const Revs before = RevsOf(b);
    const DerivedPtr derived = b.Derived();
    const size_t regions = b.UserMask().Regions.size();
    const int runs = defect->runs;
    c.edit();
    Settle();
    EXPECT_EQ(RevsOf(b), before) << c.name;
    EXPECT_EQ(b.Derived(), derived) << c.name;
    EXPECT_TRUE(b.Confirmed()) << c.name;
    EXPECT_EQ(b.Message().key, "") << c.name;
    EXPECT_EQ(b.UserMask().Regions.size(), regions) << c.name;
    EXPECT_EQ(defect->runs, runs) << c.name;
  }
}

TEST_F(BoardTest, RemovingARegionTwiceWhileAJobRunsRemovesItOnce) {
  goldenBoard& b = Make();
  b.AddUserRegion(g::Target::Metal, Rect(21, 17, 24, 20));
  b.AddUserRegion(g::Target::SR, Rect(2, 2, 5, 5));
  Settle();
  std::vector<goldenResult> results;
  boardState::work(b) = [&](const goldenInput& in) {
    auto r = goldenRun(in);
    if (r) results.push_back(*r);
    return r;
  };
  const Revs revs = RevsOf(b);
  const int runs = defect->runs;
  b.Auto();
  b.RemoveUserRegion(0);
  b.RemoveUserRegion(0);
  ASSERT_EQ(boardState::queue(b).size(), 2u);
  EXPECT_EQ(Settle(), 3);
  ASSERT_EQ(b.UserMask().Regions.size(), 1u);
  EXPECT_EQ(b.UserMask().Regions[0].Target, g::Target::SR);
  // Auto and the first removal derive; the second finds nothing to remove.
  ASSERT_EQ(results.size(), 3u);
  EXPECT_FALSE(results[2].derived);
  EXPECT_FALSE(results[2].pic);
  EXPECT_EQ(results[2].msgKey, "");
  EXPECT_EQ(RevsOf(b), (Revs{revs.rev + 2, revs.learn + 1, revs.align + 1}));
  EXPECT_EQ(defect->runs, runs + 2);
}

TEST_F(BoardTest, AChannelChangeRendersANewSourceAndKeepsTheRest) {
  goldenBoard& b = Make();
  ASSERT_TRUE(b.Save());
  Settle();
  const ImagePtr src = b.Source();
  const MaskPtr metal = b.Metal();
  const GeometryPtr geo = b.Geometry();
  const DerivedPtr derived = b.Derived();
  const Revs revs = RevsOf(b);
  b.SetChannel(1);
  Settle();
  EXPECT_NE(b.Source(), src);
  EXPECT_NE(*b.Source(), *src);  // green renders other greys
  EXPECT_EQ(boardState::srcCh(b), 1);
  EXPECT_EQ(b.Metal(), metal);
  EXPECT_EQ(b.Geometry(), geo);  // the geometry is built once per model
  EXPECT_EQ(b.Derived(), derived);
  EXPECT_EQ(RevsOf(b), revs);
  EXPECT_FALSE(b.Confirmed());
}

TEST_F(BoardTest, UndoRestoresTheMaskBeforeARunOfRangeChanges) {
  goldenBoard& b = Make();
  b.Morph(morphDilate, 1);
  Settle();
  const MaskPtr beforeDrag = b.Metal();
  const grayRange applied{boardState::appLo(b), boardState::appHi(b), boardState::appOut(b)};
  b.SetRange(50, 255, false);
  Settle();
  b.SetRange(60, 255, false);
  b.SetRange(70, 255, false);  // merged with the one before, still a drag
  Settle();
  b.SetRange(80, 255, false);
  Settle();
  ASSERT_EQ(boardState::history(b).size(), 2u);  // the first mask, then the morphology result
  ASSERT_TRUE(b.Undo());
  Settle();
  EXPECT_EQ(b.Metal(), beforeDrag);
  EXPECT_EQ(b.Range(), applied);
  EXPECT_FALSE(b.Confirmed());

  for (int i = 0; i < 7; ++i) b.Morph(morphOpen, 1);
  Settle();
  EXPECT_EQ(boardState::history(b).size(), kMaxHistory);
}

TEST_F(BoardTest, ASecondUndoWithOneStepIsDeclinedAndTheNextOperationRuns) {
  goldenBoard& b = Make();
  const MaskPtr first = b.Metal();
  b.Morph(morphDilate, 1);
  Settle();
  ASSERT_EQ(boardState::history(b).size(), 1u);
  b.SetPadding(1);  // runs without touching the mask
  ASSERT_TRUE(b.Undo());
  ASSERT_TRUE(b.Undo());
  b.SetPadding(2);
  ASSERT_EQ(boardState::queue(b).size(), 3u);
  EXPECT_EQ(Settle(), 3);  // padding, the first undo, padding: the second undo never ran
  EXPECT_EQ(b.Metal(), first);
  EXPECT_TRUE(boardState::history(b).empty());
  EXPECT_EQ(b.Padding(), 2);
  EXPECT_EQ(b.Message().key, "");
  EXPECT_FALSE(b.Busy());
}

TEST_F(BoardTest, AnUndoStepWithoutAMaskFails) {
  goldenInput in;
  in.scene = Pcb();
  in.op.kind = goldenOpUndo;
  in.snap = goldenSnap{};
  auto r = goldenRun(in);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "golden: nothing to undo");
}

TEST_F(BoardTest, LoadingWithNothingSavedFailsAndKeepsTheMask) {
  goldenBoard& b = Make();
  const MaskPtr metal = b.Metal();
  ASSERT_TRUE(b.Load());
  Settle();
  const std::string want = "golden: nothing saved in " + b.Dir();
  EXPECT_EQ(b.Metal(), metal);
  EXPECT_EQ(b.Message().key, "golden.msg.error");
  EXPECT_EQ(b.Message().text, want);
  EXPECT_TRUE(b.Message().err);
  EXPECT_EQ(app->hint, "Error: " + want);
}

TEST_F(BoardTest, SaveThenLoadConfirmsAndTheNextBuildTakesTheSavedBoard) {
  goldenBoard& b = Make();
  b.Morph(morphDilate, 2);
  b.AddUserRegion(g::Target::SR, Rect(2, 2, 6, 6));
  b.SetPadding(3);
  Settle();
  const g::Mask saved = *b.Metal();
  ASSERT_TRUE(b.Save());
  Settle();
  EXPECT_EQ(b.Message().key, "golden.msg.saved");
  EXPECT_TRUE(b.Confirmed());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(b.Dir()) / "golden.json"));

  b.Morph(morphErode, 1);
  Settle();
  EXPECT_FALSE(b.Confirmed());
  ASSERT_TRUE(b.Load());
  Settle();
  EXPECT_EQ(b.Message().key, "golden.msg.loaded");
  EXPECT_TRUE(b.Confirmed());
  EXPECT_TRUE(b.Metal()->Equal(saved));

  // A new model load with the same board folder takes the saved board at once.
  boardState::padding(b) = 9;
  app->Scene = Pcb();
  b.modelLoaded(app->Scene);
  Settle();
  EXPECT_EQ(b.Message().key, "golden.msg.loaded");
  EXPECT_TRUE(b.Confirmed());
  EXPECT_TRUE(b.Metal()->Equal(saved));
  EXPECT_EQ(b.Padding(), 3);
  EXPECT_EQ(b.UserMask().Regions.size(), 1u);
  EXPECT_TRUE(boardState::history(b).empty());
}

TEST_F(BoardTest, SavedBoardsOfAnotherChannelModelOrSize) {
  const std::string dir = (captures.path() / "FM1-PCB-A" / "golden").string();
  auto save = [&](std::string model, int64_t w, int64_t h, int64_t channel) {
    g::Board sb;
    sb.Model = std::move(model);
    sb.Settings = {channel, 100, 255, false, 2, 2};
    sb.Metal = g::NewMask(w, h);
    sb.Metal->Pix[0] = 1;
    ASSERT_TRUE(g::Save(dir, sb));
  };
  struct Case {
    const char* name;
    std::string model;
    int64_t w, h, channel;
    bool loaded;
    int wantChannel;
  } cases[] = {
      {"channel 7 loads as red", "FM1/PCB-A", 64, 48, 7, true, 0},
      {"blue", "FM1/PCB-A", 64, 48, 2, true, 2},
      {"another model", "FM1/PCB-B", 64, 48, 1, false, 0},
      {"another size", "FM1/PCB-A", 63, 48, 1, false, 0},
  };
  for (const auto& c : cases) {
    save(c.model, c.w, c.h, c.channel);
    goldenBoard& b = Make();
    EXPECT_EQ(b.Confirmed(), c.loaded) << c.name;
    EXPECT_EQ(b.Channel(), c.wantChannel) << c.name;
    EXPECT_EQ(boardState::srcCh(b), c.wantChannel) << c.name;
    EXPECT_EQ(b.Message().key, c.loaded ? "golden.msg.loaded" : "golden.msg.auto") << c.name;
    EXPECT_FALSE(b.Message().err) << c.name;
    EXPECT_EQ(b.Metal()->Count(), c.loaded ? 1 : kPcbMetal) << c.name;
    if (c.loaded) continue;
    ASSERT_TRUE(b.Load());
    Settle();
    EXPECT_EQ(b.Message().text, "golden: the saved board does not match this model") << c.name;
    EXPECT_TRUE(b.Message().err) << c.name;
  }
}

TEST_F(BoardTest, AnUnreadableSavedBoardGivesTheAutomaticMaskMarkedAsError) {
  const auto dir = captures.path() / "FM1-PCB-A" / "golden";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "golden.json") << "{\"format\": \"quev-golden\", \"version\": ";
  goldenBoard& b = Make();
  EXPECT_EQ(b.Message().key, "golden.msg.auto");
  EXPECT_TRUE(b.Message().err);
  EXPECT_EQ(b.Message().text.rfind("golden: ", 0), 0u);
  EXPECT_EQ(b.Metal()->Count(), kPcbMetal);
  ASSERT_TRUE(b.Load());
  Settle();
  EXPECT_EQ(b.Message().key, "golden.msg.error");
  EXPECT_EQ(b.Metal()->Count(), kPcbMetal);
}

TEST_F(BoardTest, TheSelfTestReadsNoSavedBoard) {
  {
    goldenBoard& b = Make();
    ASSERT_TRUE(b.Save());
    Settle();
  }
  app->selftest = NewSelftest(*app, ".", {});
  goldenBoard& b = Make();
  EXPECT_EQ(b.Message().key, "golden.msg.auto");
  EXPECT_FALSE(b.Confirmed());
}

TEST_F(BoardTest, AModelLoadDropsTheRunningJobAndStartsOver) {
  goldenBoard& b = Make();
  b.Morph(morphDilate, 1);
  Settle();
  ASSERT_FALSE(boardState::history(b).empty());
  ShowGolden();
  b.Auto();  // runs, with a picture
  const Revs before = RevsOf(b);
  const uint64_t gen = boardState::gen(b);
  app->Scene = Pcb();
  b.modelLoaded(app->Scene);
  EXPECT_EQ(boardState::gen(b), gen + 1);
  EXPECT_EQ(RevsOf(b), (Revs{before.rev + 1, before.learn + 1, before.align + 1}));
  EXPECT_TRUE(boardState::history(b).empty());
  EXPECT_FALSE(b.Metal());
  EXPECT_EQ(Settle(), 2);  // the old result is dropped, the first build of the new model taken
  EXPECT_EQ(RevsOf(b), (Revs{before.rev + 2, before.learn + 2, before.align + 2}));
  EXPECT_TRUE(b.Ready());
  EXPECT_EQ(b.Derived()->rev, boardState::rev(b));
  EXPECT_TRUE(boardState::history(b).empty());
}

TEST_F(BoardTest, AResultForAnotherModelOfTheSameGenerationEmptiesTheQueue) {
  goldenBoard& b = Make();
  b.Auto();
  b.SetPadding(1);
  app->Scene = Pcb();  // the shell has not told the board yet
  Settle();
  EXPECT_FALSE(b.Busy());
  EXPECT_EQ(b.Padding(), 1);
  EXPECT_NE(b.Derived()->metalPadded->Count(), g::Erode(*b.Metal(), 1).Count());
}

TEST_F(BoardTest, FailuresLeaveTheBoardAsItWas) {
  goldenBoard& b = Make();
  const MaskPtr metal = b.Metal();
  const DerivedPtr derived = b.Derived();
  const Revs revs = RevsOf(b);
  struct Case {
    const char* name;
    std::function<common::Result<goldenResult>(const goldenInput&)> work;
    std::string want;
  } cases[] = {
      {"failure", [](const goldenInput&) -> common::Result<goldenResult> {
         return common::Fail(common::Error("golden: no design registration"));
       }, "golden: no design registration"},
      {"throw", [](const goldenInput&) -> common::Result<goldenResult> { throw std::runtime_error("boom"); },
       "golden: boom"},
      {"throw of no exception", [](const goldenInput&) -> common::Result<goldenResult> { throw 7; },
       "golden: unknown failure"},
  };
  for (const auto& c : cases) {
    boardState::work(b) = c.work;
    b.Morph(morphDilate, 3);
    Settle();
    EXPECT_EQ(b.Metal(), metal) << c.name;
    EXPECT_EQ(b.Derived(), derived) << c.name;
    EXPECT_EQ(RevsOf(b), revs) << c.name;
    EXPECT_EQ(b.Message().key, "golden.msg.error") << c.name;
    EXPECT_EQ(b.Message().text, c.want) << c.name;
    EXPECT_EQ(app->hint, "Error: " + c.want) << c.name;
    EXPECT_FALSE(b.Busy()) << c.name;
  }
}

TEST_F(BoardTest, APageShownDuringAJobWithoutPictureGetsARefresh) {
  goldenBoard& b = Make();
  b.SetPadding(2);  // hidden: no picture
  EXPECT_EQ(Settle(), 1);
  b.SetPadding(3);
  ShowGolden();
  EXPECT_EQ(Settle(), 2);  // the padding, then a view refresh
  b.SetPadding(4);  // shown: packed by the job itself
  EXPECT_EQ(Settle(), 1);
  b.Activate();
  EXPECT_EQ(Settle(), 1);
  ASSERT_TRUE(b.Save());
  ShowGolden();
  EXPECT_EQ(Settle(), 1);  // a save packs nothing and asks for nothing
}

TEST_F(BoardTest, DirFollowsTheCaptureFolderAndTheOverride) {
  goldenBoard& b = Make();
  EXPECT_EQ(b.Dir(), (captures.path() / "FM1-PCB-A" / "golden").string());
  boardState::dirOver(b) = "/tmp/elsewhere";
  EXPECT_EQ(b.Dir(), "/tmp/elsewhere");
  EXPECT_EQ(defaultCaptureDir(nullptr), (captures.path() / "capture").string());
  model::Scene unnamed;
  EXPECT_EQ(defaultCaptureDir(&unnamed), (captures.path() / "capture").string());
  capturesEnv->Set(std::nullopt);
  const std::string beside = defaultCaptureDir(app->Scene.get());
  EXPECT_EQ(std::filesystem::path(beside).filename(), "FM1-PCB-A");
  EXPECT_EQ(std::filesystem::path(beside).parent_path().filename(), "captures");
  EXPECT_TRUE(std::filesystem::path(beside).is_absolute());
}

}  // namespace
}  // namespace quev::app::golden::testing
