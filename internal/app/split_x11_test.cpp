// Side-by-side peer with the real spawner and X11 on a private server.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/split.hpp"
#include "common/temp_dir.hpp"
#include "ui/testhelper/test_display.hpp"

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace quev::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool GoneWithin(pid_t pid, std::chrono::seconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (fs::exists(fs::path("/proc") / std::to_string(pid))) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class SplitX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    auto display = ui::testing::TestDisplay::Get();
    ASSERT_TRUE(display) << display.error().Message();
    d_ = XOpenDisplay(nullptr);
    ASSERT_NE(d_, nullptr);
    own_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 300, 200, 640, 480, 0, 0, 0);
    XMapWindow(d_, own_);
    XSync(d_, False);
    // The real system, but the "own program" is the window helper and the tiler runs on a thread
    // this test joins.
    sys_ = peerSystem();
    sys_.programPath = []() -> common::Result<std::string> { return std::string(QUEV_X11_HELPER); };
    auto spawn = sys_.spawn;
    sys_.spawn = [this, spawn](const std::vector<std::string>& argv) {
      auto pid = spawn(argv);
      if (pid) pid_ = *pid;
      return pid;
    };
    sys_.background = [this](std::function<void()> task) { tiler_ = std::thread(std::move(task)); };
  }
  void TearDown() override {
    if (tiler_.joinable()) tiler_.join();
    if (pid_ > 0) {  // still ours: the waiter has not collected it
      ::kill(pid_, SIGTERM);
      EXPECT_TRUE(GoneWithin(pid_, std::chrono::seconds(30))) << "the waiter collects the peer's exit";
    }
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  Display* d_ = nullptr;
  Window own_ = 0;
  PeerSystem sys_;
  std::thread tiler_;
  pid_t pid_ = -1;
};

TEST_F(SplitX11, PeerWindowAndOwnWindowTakeTheScreenHalves) {
  ::setenv("QUEV_X11_HELPER_MODE", "", 1);
  // The helper maps a smaller window before its main one; a program's first window is its main
  // one, so the tiler looks once the helper has shown all of them.
  common::TempDir dir("quev-split");
  const fs::path ready = dir.path() / "ready";
  ::setenv("QUEV_X11_HELPER_READY", ready.c_str(), 1);
  auto find = sys_.windowOfProcess;
  sys_.windowOfProcess = [find, ready](pid_t p) -> std::optional<ui::XWindowID> {
    if (!fs::exists(ready)) return std::nullopt;
    return find(p);
  };
  // The tiler's 8 s budget stretched to 60 s of real time: a loaded machine may start the
  // helper slowly, and only a hang should run out.
  sys_.uptimeMS = [start = Clock::now()] {
    return int64_t(std::chrono::duration<double, std::milli>(Clock::now() - start).count() * kPeerWaitMS / 60000);
  };
  ASSERT_TRUE(spawnPeer(sys_, "teach", own_));
  tiler_.join();
  ::unsetenv("QUEV_X11_HELPER_READY");
  ASSERT_GT(pid_, 0);
  auto peer = ui::windowOfProcess(pid_);
  ASSERT_TRUE(peer) << "the helper's 400x300 window";
  XWindowAttributes a;
  ASSERT_NE(XGetWindowAttributes(d_, Window(*peer), &a), 0);
  EXPECT_EQ(a.width, 960);  // the helper's only window that was large enough
  struct Case {
    const char* name;
    ui::XWindowID w;
    ui::WindowRect want;
  } cases[] = {{"own", own_, {0, 0, 960, 1080}}, {"peer", *peer, {960, 0, 960, 1080}}};
  for (const auto& c : cases) {
    auto r = ui::windowRect(c.w);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->X, c.want.X) << c.name;
    EXPECT_EQ(r->Y, c.want.Y) << c.name;
    EXPECT_EQ(r->W, c.want.W) << c.name;
    EXPECT_EQ(r->H, c.want.H) << c.name;
  }
}

TEST_F(SplitX11, PeerThatEndsAtOnceIsNotTiledAndIsCollected) {
  ::setenv("QUEV_X11_HELPER_MODE", "exit", 1);
  // Time passes by the tiler's sleeps alone, so its eight seconds go by at once.
  auto now = std::make_shared<std::atomic<int64_t>>(0);
  sys_.uptimeMS = [now] { return now->load(); };
  sys_.sleep = [now](std::chrono::milliseconds d) { *now += d.count(); };
  std::atomic<int> placed = 0;
  sys_.place = [&placed](ui::XWindowID, const ui::WindowRect&) { ++placed; };
  ASSERT_TRUE(spawnPeer(sys_, "studio", own_));
  tiler_.join();
  EXPECT_EQ(placed.load(), 0);
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(GoneWithin(pid_, std::chrono::seconds(30)));
  pid_ = -1;  // collected: the id may belong to another process by now
  XWindowAttributes a;
  ASSERT_NE(XGetWindowAttributes(d_, own_, &a), 0);
  EXPECT_EQ(a.width, 640) << "the own window keeps its place";
  EXPECT_EQ(a.x, 300);
}

}  // namespace
}  // namespace quev::app
