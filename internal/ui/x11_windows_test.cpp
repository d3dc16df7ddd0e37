// Window search, geometry and placement on a private X server.
#include "ui/x11_windows.hpp"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/process.hpp"
#include "common/temp_dir.hpp"
#include "ui/testhelper/test_display.hpp"

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quev::ui {
namespace {

namespace fs = std::filesystem;

// The helper program with its windows shown; ended and collected at the end of the scope.
class Helper {
 public:
  explicit Helper(const std::string& mode) {
    fs::path ready = dir_.path() / "ready";
    ::setenv("QUEV_X11_HELPER_MODE", mode.c_str(), 1);
    ::setenv("QUEV_X11_HELPER_READY", ready.c_str(), 1);
    auto child = common::Spawn({QUEV_X11_HELPER});
    if (!child) return;
    child_ = std::move(*child);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream(ready) >> main_;
    ok_ = fs::exists(ready);
  }
  ~Helper() {
    if (child_.Pid() > 0) {
      ::kill(child_.Pid(), SIGTERM);
      (void)child_.Wait();
    }
  }
  bool ok() const { return ok_; }
  pid_t pid() const { return child_.Pid(); }
  XWindowID main() const { return main_; }

 private:
  common::TempDir dir_;
  common::Child child_;
  XWindowID main_ = 0;
  bool ok_ = false;
};

class X11Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto display = testing::TestDisplay::Get();
    ASSERT_TRUE(display) << display.error().Message();
    d_ = XOpenDisplay(nullptr);
    ASSERT_NE(d_, nullptr);
  }
  void TearDown() override {
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  Window MakeWindow(int x, int y, int w, int h) {
    Window win = XCreateSimpleWindow(d_, DefaultRootWindow(d_), x, y, unsigned(w), unsigned(h), 0, 0, 0);
    XMapWindow(d_, win);
    XSync(d_, False);
    return win;
  }
  void SetCardinals(const char* name, std::vector<long> v) {
    XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(v.data()), int(v.size()));
    XSync(d_, False);
  }
  void Remove(const char* name) {
    XDeleteProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, name, False));
    XSync(d_, False);
  }
  Display* d_ = nullptr;
};

TEST_F(X11Windows, FindsTheTopmostShownMainWindowOfAProcess) {
  for (std::string mode : {"", "framed"}) {
    Helper h(mode);
    ASSERT_TRUE(h.ok()) << mode;
    // Above it: a small window and an unmapped one; below it another candidate.
    auto w = windowOfProcess(h.pid());
    ASSERT_TRUE(w) << mode;
    EXPECT_EQ(*w, h.main()) << mode;
  }
}

TEST_F(X11Windows, NoWindowForProcessesWithoutOne) {
  Helper bad("badpid");  // process ids of the wrong type, length or format
  ASSERT_TRUE(bad.ok());
  EXPECT_FALSE(windowOfProcess(bad.pid()));
  EXPECT_FALSE(windowOfProcess(::getpid()));
  EXPECT_FALSE(windowOfProcess(0));
}

TEST_F(X11Windows, MovesAndResizesAndReadsBack) {
  Window w = MakeWindow(5, 5, 300, 200);
  const WindowRect cases[] = {{0, 0, 960, 1080}, {957, 0, 958, 1040}, {100, 50, 800, 900}};
  for (const auto& r : cases) {
    ASSERT_TRUE(moveResizeWindow(w, r));
    auto got = windowRect(w);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->X, r.X);
    EXPECT_EQ(got->Y, r.Y);
    EXPECT_EQ(got->W, r.W);
    EXPECT_EQ(got->H, r.H);
  }
}

TEST_F(X11Windows, VanishedWindowIsNotFoundAndEndsNothing) {
  Window w = MakeWindow(0, 0, 300, 200);
  XDestroyWindow(d_, w);
  XSync(d_, False);
  EXPECT_FALSE(windowRect(w));
  EXPECT_FALSE(moveResizeWindow(w, {0, 0, 400, 300}));
  EXPECT_FALSE(screenWorkArea(w));
  // The calls still work afterwards.
  Window v = MakeWindow(0, 0, 300, 200);
  EXPECT_TRUE(moveResizeWindow(v, {1, 2, 300, 200}));
  EXPECT_TRUE(windowRect(v));
}

TEST_F(X11Windows, WorkAreaOfTheCurrentDesktopElseTheScreen) {
  Window w = MakeWindow(0, 0, 300, 200);
  struct Case {
    const char* name;
    std::vector<long> area;  // empty: no property
    long desktop;            // -1: no property
    WindowRect want;
  } cases[] = {
      {"none", {}, -1, {0, 0, 1920, 1080}},
      {"one desktop", {0, 0, 1920, 1040}, -1, {0, 0, 1920, 1040}},
      {"second desktop", {0, 0, 1920, 1040, 100, 50, 1600, 900}, 1, {100, 50, 1600, 900}},
      {"desktop out of range", {0, 24, 1920, 1056, 100, 50, 1600, 900}, 2, {0, 24, 1920, 1056}},
      {"short", {0, 0, 1920}, -1, {0, 0, 1920, 1080}},
      {"empty area", {0, 0, 0, 0}, -1, {0, 0, 1920, 1080}},
  };
  for (const auto& c : cases) {
    Remove("_NET_WORKAREA");
    Remove("_NET_CURRENT_DESKTOP");
    if (!c.area.empty()) SetCardinals("_NET_WORKAREA", c.area);
    if (c.desktop >= 0) SetCardinals("_NET_CURRENT_DESKTOP", {c.desktop});
    auto got = screenWorkArea(w);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->X, c.want.X) << c.name;
    EXPECT_EQ(got->Y, c.want.Y) << c.name;
    EXPECT_EQ(got->W, c.want.W) << c.name;
    EXPECT_EQ(got->H, c.want.H) << c.name;
  }
  // A work area of another type counts as none.
  XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_WORKAREA", False), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("0 0 10 10"), 9);
  XSync(d_, False);
  auto got = screenWorkArea(w);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->W, 1920);
  Remove("_NET_WORKAREA");
  Remove("_NET_CURRENT_DESKTOP");
}

}  // namespace
}  // namespace quev::ui
