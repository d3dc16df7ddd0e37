// The teach program's entry on the tests' X server: the profile it opens in, found by the
// title of its window, and its exit code.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/process.hpp"
#include "sample_machine_test.hpp"
#include "ui/testhelper/test_display.hpp"
#include "ui/x11_windows.hpp"

namespace {

using namespace std::chrono_literals;

const std::string& EntryMachine() { return SampleMachineOf(quev::mkref::Size::Tiny); }

// The window's _NET_WM_NAME as xprop prints it, or empty.
std::string TitleOf(quev::ui::XWindowID w) {
  auto c = quev::common::Spawn({"xprop", "-id", std::to_string(w), "_NET_WM_NAME"}, true);
  if (!c || !c->Wait()) return {};
  const std::string out = c->Output();
  const size_t open = out.find('"'), close = out.rfind('"');
  return open == std::string::npos || close <= open ? std::string() : out.substr(open + 1, close - open - 1);
}

TEST(TeachEntry, OpensTheProfileItIsGivenElseTeachAndEndsWithZero) {
  if (auto d = quev::ui::testing::TestDisplay::Get(); !d) GTEST_SKIP() << d.error().Message();
  struct Case {
    std::vector<std::string> args;
    const char* title;
  } cases[] = {
      {{}, "Color QUEV Master Teach"},
      {{"-profile", "STUDIO"}, "Color QUEV Camera Studio"},
      {{"-profile", "foo"}, "Color QUEV Master Teach"},
  };
  // All three at once; each ends by itself well after its window is up.
  std::vector<quev::common::Child> children;
  for (const Case& c : cases) {
    std::vector<std::string> argv = {QUEV_DORVANE_EXE, "-ref", EntryMachine(), "-exitafter", "15s"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto child = quev::common::Spawn(argv);
    ASSERT_TRUE(child) << child.error().Message();
    children.push_back(std::move(*child));
  }
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(cases[i].title + (cases[i].args.empty() ? std::string() : " " + cases[i].args.back()));
    std::string title;
    for (auto end = std::chrono::steady_clock::now() + 14s; std::chrono::steady_clock::now() < end && title.empty();) {
      if (auto w = quev::ui::windowOfProcess(children[i].Pid())) title = TitleOf(*w);
      if (title.empty()) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(title, cases[i].title);
  }
  for (auto& c : children) {
    auto st = c.Wait();
    ASSERT_TRUE(st);
    EXPECT_EQ(st->Code, 0);
  }
}

}  // namespace
