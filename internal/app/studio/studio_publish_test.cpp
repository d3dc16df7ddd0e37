// Studio publishing: the debounce on an injected clock, the change key, a new server and the
// live-link section, against a real server on the loopback address.
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/studio/studio_fixture_page_test.hpp"
#include "app/studio/studio_publish.hpp"
#include "common/context.hpp"
#include "link/client.hpp"

namespace quev::app::studio {
namespace {

using namespace std::chrono_literals;
using testing::LitScene;
using testing::WaitUntil;

class Publish : public testing::StudioTest {
 protected:
  // An edit a capture shows: the read noise moves a little.
  void Edit() {
    page->noise.ReadSigma += 0.1;
    ++page->renderRev;
  }
};

TEST_F(Publish, TheFirstTickPublishesOnceAfterTheQuietPeriod) {
  auto& p = Studio();
  Step(0ms);
  EXPECT_EQ(Rev(), 0);
  Step(119ms);
  EXPECT_EQ(Rev(), 0);
  Step(1ms);
  EXPECT_EQ(Rev(), 1);
  for (int i = 0; i < 10; ++i) Step(100ms);
  EXPECT_EQ(Rev(), 1);
  EXPECT_FALSE(p.pub.key.empty());
}

TEST_F(Publish, ContinuousEditsPublishAtMostEvery400msThen120msAfterTheLast) {
  Studio();
  Step(0ms);
  Step(200ms);
  ASSERT_EQ(Rev(), 1);
  std::vector<int> at;  // ms after the first edit
  int64_t seen = Rev();
  for (int ms = 0; ms <= 800; ms += 10) {
    if (ms <= 450 && ms % 50 == 0) Edit();
    Step(ms == 0 ? 0ms : 10ms);
    if (Rev() != seen) at.push_back(ms), seen = Rev();
  }
  EXPECT_EQ(at, (std::vector<int>{400, 570}));
}

TEST_F(Publish, WhatACaptureDoesNotShowIsNotPublished) {
  struct Case {
    const char* name;
    std::function<void(App&, defect::DefectPanel&)> change;
    int64_t revAfter;
  } const cases[] = {
      {"render revision only", [](App&, defect::DefectPanel& p) { ++p.renderRev; }, 1},
      {"another model, same recipe",
       [](App& a, defect::DefectPanel&) { a.Scene = LitScene(64, 48, "FM1/PCB-B"); }, 2},
      {"the product re-applied: a new scene object, same model",
       [](App& a, defect::DefectPanel&) { a.Scene = std::make_shared<model::Scene>(*a.Scene); }, 2},
      {"a noise edit", [](App&, defect::DefectPanel& p) { p.noise.ShotGain = 0.5, ++p.renderRev; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Studio();
    Step(0ms);
    Step(200ms);
    ASSERT_EQ(Rev(), 1);
    c.change(*app, *page);
    Step(0ms);
    Step(200ms);
    EXPECT_EQ(Rev(), c.revAfter);
    page.reset();
    app->closeLive();
  }
}

TEST_F(Publish, ANewServerGetsTheUnchangedSceneAtOnce) {
  Studio();
  Step(0ms);
  Step(200ms);
  ASSERT_EQ(Rev(), 1);
  const std::string first = app->live->srv->Session();
  app->closeLive();  // the switch to the teach profile and back
  app->StartLive("127.0.0.1:0");
  ASSERT_TRUE(app->live->srv);
  ASSERT_NE(app->live->srv->Session(), first);
  Step(0ms);
  EXPECT_EQ(Rev(), 1);
  Step(200ms);
  EXPECT_EQ(Rev(), 1);
}

TEST_F(Publish, ThePublishedSceneIsThePagesDescriptionAndRendersLikeIt) {
  auto& p = Studio();
  Step(0ms);
  Step(200ms);
  ASSERT_EQ(Rev(), 1);
  auto cli = link::Client::Dial(app->live->srv->Addr(), std::string(kTeachHello), 20s);
  ASSERT_TRUE(cli) << cli.error().Message();
  link::Client& c = **cli;
  ASSERT_TRUE(WaitUntil([&] { return c.Scene().has_value(); }));
  const auto sc = c.Scene();
  EXPECT_EQ(sc->Rev, 1);
  EXPECT_EQ(sc->Meta.Producer, "quev-camera-studio 1");
  snap::Meta want = p.snapMeta();
  EXPECT_EQ(sc->Meta.Model.ID, "FM1/PCB-A");
  EXPECT_EQ(sc->Meta.Recipe, want.Recipe);
  auto f = c.Frame(common::Context::WithTimeout(60s), 1, "red", "test");
  ASSERT_TRUE(f) << f.error().Message();
  liveRenderer r(app->Scene, want.Recipe.Core());
  auto ref = r.render("red", "test");
  ASSERT_TRUE(ref);
  EXPECT_EQ(f->Frame.Pix, ref->Pix);
  c.Close();
}

TEST_F(Publish, TheSectionShowsTheServerItsPeersAndTheRevision) {
  Studio();
  std::string shown = Output();
  const std::string addr = app->live->srv->Addr();
  EXPECT_NE(shown.find("Listening on " + addr), std::string::npos) << shown;
  EXPECT_NE(shown.find("No teach program is connected yet."), std::string::npos) << shown;
  for (int i = 0; i < 3; ++i) {
    Step(0ms);
    Step(200ms);
    Edit();
  }
  auto cli = link::Client::Dial(addr, std::string(kTeachHello), 20s);
  ASSERT_TRUE(cli) << cli.error().Message();
  ASSERT_TRUE(WaitUntil([&] { return app->live->srv->Peers().size() == 1; }));
  shown = Output();
  EXPECT_NE(shown.find("Connected: quev-teach 1 (PID " + std::to_string(::getpid()) + ")"), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("No teach program"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Current revision: 3"), std::string::npos) << shown;
  (*cli)->Close();

  page.reset();
  app->closeLive();
  Studio("");
  EXPECT_NE(Output().find("The live link is off (-link off)."), std::string::npos);
}

TEST_F(Publish, AFailedListenIsShownAndNothingIsEverPublished) {
  link::Server& other = Serve();
  auto& p = Studio(other.Addr());
  ASSERT_TRUE(app->live && !app->live->srv);
  for (int i = 0; i < 5; ++i) Step(200ms);
  EXPECT_TRUE(p.pub.key.empty());
  EXPECT_EQ(other.Rev(), 0);
  const std::string shown = Output();
  const std::string want = "Cannot listen on " + other.Addr() + ": " + app->live->listenErr +
                           " (port in use? pass -link with another address, and the same one to the teach program)";
  EXPECT_NE(shown.find(want), std::string::npos) << shown;
}

}  // namespace
}  // namespace quev::app::studio
