// Teach following against a studio server in the test: adoption per revision, mismatches,
// failed fetches and their retry, following off, and the frame requests of a run.
#include "app/studio/teach_follow.hpp"

#include <gtest/gtest.h>

#include "app/defect/defect_panel.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/follow_fixture_test.hpp"
#include "link/wire.hpp"
#include "model/ref.hpp"

namespace quev::app::studio {
namespace {

using testing::BusyRecipe;
using testing::LitScene;
using testing::MetaOf;

class Follow : public testing::FollowTest {};

TEST_F(Follow, EachRevisionIsAdoptedOnceWithThisMachinesModel) {
  link::Server& srv = Serve();
  auto& p = Teach(srv.Addr());
  snap::Meta meta = MetaOf(*app->Scene, BusyRecipe(*app->Scene));
  // The studio's file paths mean nothing on this machine.
  meta.Model.Metal = "/nonexistent/metal.tif";
  meta.SetImage("red", "test", "red.png", 64, 48, std::string(64, '0'));
  auto local = std::make_shared<model::Scene>(*app->Scene);
  local->Info.Metal = "/machine/FM1/PCB-A/metal.tif";
  app->Scene = local;
  ASSERT_EQ(Publish(srv, meta), 1);
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.live; }));
  EXPECT_EQ(p.snapSrc.liveRev, 1u);
  EXPECT_EQ(p.snapSrc.liveSess, srv.Session());
  EXPECT_EQ(p.snapSrc.meta->Model, model::Ref(local->Info));
  EXPECT_TRUE(p.snapSrc.meta->Images.empty());
  EXPECT_EQ(p.runs, 1);
  for (int i = 0; i < 20; ++i) p.Tick();
  EXPECT_EQ(p.runs, 1);

  ASSERT_EQ(Publish(srv, meta), 2);
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.liveRev == 2; }));
  EXPECT_EQ(p.runs, 2);

  // The frames are those rendered here of that description.
  auto got = liveFetch(p.liveSt.client.get(), 2, {}, 0, true, false, 64, 48);
  ASSERT_TRUE(got) << got.error().Message();
  auto want = localFrames(app->Scene, &meta, 0, {"test", "good"});
  EXPECT_EQ(got->test->Data, want->at({0, "test"})->Data);
  EXPECT_EQ(got->good->Data, want->at({0, "good"})->Data);
  EXPECT_EQ(got->add.size(), 2u);
}

TEST_F(Follow, ARestartedStudioIsAdoptedFromItsFirstRevision) {
  link::Server* srv = &Serve();
  const std::string addr = srv->Addr();
  auto& p = Teach(addr);
  const snap::Meta meta = MetaOf(*app->Scene, BusyRecipe(*app->Scene));
  for (int i = 0; i < 3; ++i) Publish(*srv, meta);
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.liveRev == 3; }));
  const std::string first = p.snapSrc.liveSess;
  (void)srv->Close();
  srv = &Serve(addr);
  Publish(*srv, meta);
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.liveRev == 1; }));
  EXPECT_NE(p.snapSrc.liveSess, first);
}

TEST_F(Follow, AnotherModelOrSizeIsNotFollowed) {
  link::Server& srv = Serve();
  auto& p = Teach(srv.Addr());
  model::ModelInfo other;
  other.ID = "FM1/PCB-B";
  app->Models = {app->Scene->Info, other};
  struct Case {
    const char* name;
    std::shared_ptr<const model::Scene> scene;
    std::string shown;
  } cases[] = {
      {"model here", LitScene(64, 48, "FM1/PCB-B"), "[live-switch]"},
      {"model elsewhere", LitScene(64, 48, "FM9/X"), "Model FM9/X is not available on this machine."},
      {"same model, other size", LitScene(32, 48), "differs from the current one"},
  };
  for (const auto& c : cases) {
    Publish(srv, MetaOf(*c.scene, BusyRecipe(*c.scene)), c.scene);
    ASSERT_TRUE(TickUntil([&] { return p.liveMismatch == c.scene->Info.ID && p.liveSt.scene &&
                                       p.liveSt.scene->Rev == srv.Rev(); })) << c.name;
    EXPECT_FALSE(p.snapSrc.live) << c.name;
    const std::string shown = Section();
    EXPECT_NE(shown.find("The camera studio has model " + c.scene->Info.ID + " open"), std::string::npos) << c.name;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << c.name << "\n" << shown;
  }
  EXPECT_EQ(p.runs, 0);
}

TEST_F(Follow, AFailedFetchIsShownAndTheSceneAdoptedAgainLater) {
  link::Server& srv = Serve();
  auto& p = Teach(srv.Addr());
  const snap::Meta meta = MetaOf(*app->Scene, BusyRecipe(*app->Scene));
  srv.Publish([](const std::string&, const std::string&) -> common::Result<snap::Frame> {
    return snap::Frame{10, 10, common::Bytes(100, uint8_t(7))};
  }, meta);
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.live; }));
  const std::string sess = p.snapSrc.liveSess;
  auto got = liveFetch(p.liveSt.client.get(), 1, {}, 0, false, false, 64, 48);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "live: red test image is 10x10, want 64x48");

  // Failures of another scene, and the stale answer, change nothing.
  liveFetchFailed(p, sess, 9, got.error());
  liveFetchFailed(p, sess, 1, common::Error(link::ErrSceneChanged));
  EXPECT_TRUE(p.snapSrc.msgKey.empty());
  EXPECT_EQ(Section().find("Live fetch failed"), std::string::npos);

  const auto failed = std::chrono::steady_clock::now();
  liveFetchFailed(p, sess, 1, got.error());
  EXPECT_EQ(p.snapSrc.liveRev, 0u);
  EXPECT_NE(Section().find("Live fetch failed: live: red test image is 10x10, want 64x48"), std::string::npos);
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.liveRev == 1; }));
  EXPECT_GE(std::chrono::steady_clock::now() - failed, kLiveRetryWait);
  EXPECT_EQ(p.runs, 2);
}

TEST_F(Follow, FollowingOffFallsBackToTheOwnSimulationAtOnce) {
  link::Server& srv = Serve();
  auto& p = Teach(srv.Addr());
  Publish(srv, MetaOf(*app->Scene, BusyRecipe(*app->Scene)));
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.live; }));
  EXPECT_NE(Section().find("Camera studio (live, revision 1)"), std::string::npos);
  setLiveFollow(p, false);
  EXPECT_FALSE(p.snapSrc.live);
  EXPECT_FALSE(p.snapSrc.meta);
  EXPECT_EQ(p.runs, 2);
  EXPECT_NE(Section().find("This program's own simulation"), std::string::npos);
  for (int i = 0; i < 20; ++i) p.Tick();
  EXPECT_FALSE(p.snapSrc.live);
  setLiveFollow(p, true);
  ASSERT_TRUE(TickUntil([&] { return p.snapSrc.live; }));
}

TEST_F(Follow, ARunAsksOnlyForTheFramesItLacks) {
  link::Server& srv = Serve();
  auto& p = Teach(srv.Addr());
  const snap::Meta meta = MetaOf(*app->Scene, BusyRecipe(*app->Scene));
  struct Case {
    const char* name;
    bool testHeld;
    int requests;
  } cases[] = {{"nothing held", false, 3}, {"test held", true, 2}};
  for (const auto& c : cases) {
    *renders = 0;
    const int64_t rev = Publish(srv, meta);  // a fresh revision: nothing cached by the server
    ASSERT_TRUE(TickUntil([&] { return p.liveSt.scene && p.liveSt.scene->Rev == rev; }));
    defect::frameTable held;
    auto img = std::make_shared<const core::GrayImage>(64, 48);
    if (c.testHeld) held[{0, "test"}] = img;
    auto got = liveFetch(p.liveSt.client.get(), uint64_t(rev), held, 0, true, true, 64, 48);
    ASSERT_TRUE(got) << c.name << ": " << got.error().Message();
    EXPECT_EQ(renders->load(), c.requests) << c.name;
    EXPECT_EQ(got->add.size(), size_t(c.requests)) << c.name;
    EXPECT_TRUE(got->test && got->good && got->golden) << c.name;
    if (c.testHeld) { EXPECT_EQ(got->test, img) << c.name; }
  }
  auto none = liveFetch(nullptr, 1, {}, 0, true, false, 64, 48);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message(), "not connected to the camera studio");
}

}  // namespace
}  // namespace quev::app::studio
