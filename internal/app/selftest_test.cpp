// The self-test walk: the profile filter, the end of the walk and screenshots of the own window.
#include "app/selftest.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_fixture_test.hpp"
#include "ui/fake_backend.hpp"

namespace quev::app {
namespace {

using Clock = SelftestDriver::Clock;

class SelftestTest : public testing::AppTest {
 protected:
  void TearDown() override {
    studioOnlySteps.clear();
    teachOnlySteps.clear();
    AppTest::TearDown();
  }
  // The sample application with a stand-in window titled for its profile.
  App& WithWindow(const std::string& profile) {
    App& a = MakeSample(profile);
    auto w = std::make_unique<ui::FakeBackend>();
    w->title = WindowTitle(profile);
    w->backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 200)};
    window = w.get();
    a.attachWindow(std::move(w));
    return a;
  }
  ui::FakeBackend* window = nullptr;
  common::TempDir out{"quev-selftest"};
};

std::vector<std::string> Names(const SelftestDriver& d) {
  std::vector<std::string> n;
  for (const auto& s : d.Steps()) n.push_back(s.name);
  return n;
}

TEST_F(SelftestTest, EachProfileDropsTheOtherProfilesSteps) {
  studioOnlySteps = {"studio-output", "lighting"};
  teachOnlySteps = {"teach-legacy"};
  const std::vector<selftestStep> steps = {{"load"}, {"studio-output"}, {"teach-legacy"}, {"lighting"}, {"end"}};
  const struct {
    const char* profile;
    std::vector<std::string> want;
  } cases[] = {
      {"teach", {"load", "teach-legacy", "end"}},
      {"studio", {"load", "studio-output", "lighting", "end"}},
  };
  for (const auto& c : cases) {
    App& a = MakeSample(c.profile);
    const auto before = Clock::now();
    auto d = NewSelftest(a, out.path().string(), steps);
    EXPECT_EQ(Names(*d), c.want) << c.profile;
    EXPECT_GE(d->Deadline(), before + kSelftestLimit);
    EXPECT_LE(d->Deadline(), Clock::now() + kSelftestLimit);
  }
}

TEST_F(SelftestTest, StartUpLeavesTheStepSetsEmptyAndTheWalkEndsAtOnce) {
  studioOnlySteps = {"x"};
  initPackage();
  EXPECT_TRUE(studioOnlySteps.empty());
  EXPECT_TRUE(teachOnlySteps.empty());
  App& a = WithWindow("teach");
  auto d = NewSelftest(a, out.path().string());
  EXPECT_TRUE(d->Steps().empty());
  d->Step();
  EXPECT_TRUE(d->Finished());
  EXPECT_TRUE(window->closeRequested);
}

TEST_F(SelftestTest, ScreenshotIsTakenAfterTheFrameAndEndsTheWalk) {
  App& a = WithWindow("studio");
  int entered = 0;
  auto d = NewSelftest(a, out.path().string(), {{"first", [&](App&) { ++entered; }, "first.png"}});
  d->Step();
  EXPECT_EQ(entered, 1);
  d->Step();  // waits for the screenshot
  EXPECT_EQ(entered, 1);
  EXPECT_FALSE(d->Finished());
  d->AfterRender();
  const std::string shot = (out.path() / "first.png").string();
  EXPECT_EQ(d->Shots(), std::vector<std::string>{shot});
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_TRUE(d->Errors().empty());
  EXPECT_TRUE(d->Finished()) << "the last step's shot ends the walk";
  EXPECT_TRUE(window->closeRequested);
}

TEST_F(SelftestTest, FailuresGoToTheErrorList) {
  App& a = WithWindow("teach");
  // The window shows another title than the profile's: never captured by accident.
  window->title = "Color QUEV Camera Studio";
  auto d = NewSelftest(a, out.path().string(), {{"a", {}, "a.png"}, {"b"}, {"c"}});
  d->Step();
  d->AfterRender();
  EXPECT_EQ(d->Errors(), std::vector<std::string>{"a.png: window \"Color QUEV Master Teach\" not found"});
  EXPECT_TRUE(d->Shots().empty());
  EXPECT_FALSE(std::filesystem::exists(out.path() / "a.png"));
  d->AfterRender();  // nothing pending
  EXPECT_EQ(d->Errors().size(), 1u);
  d->Step();  // b
  d->SetDeadline(Clock::now() - std::chrono::seconds(1));
  d->Step();
  EXPECT_EQ(d->Errors().back(), "timeout in step c");
  EXPECT_TRUE(d->Finished());
  EXPECT_TRUE(window->closeRequested);
}

}  // namespace
}  // namespace quev::app
