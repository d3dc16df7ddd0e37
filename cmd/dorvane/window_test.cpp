// Both window programs as processes on the tests' X server: they start on the sample machine,
// draw their frame and end by themselves; start-up failures end them before any window.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/process.hpp"
#include "common/sha256.hpp"
#include "common/temp_dir.hpp"
#include "config/config.hpp"
#include "core/light.hpp"
#include "model/model.hpp"
#include "sample_machine_test.hpp"
#include "ui/headless.hpp"
#include "ui/testhelper/test_display.hpp"
#include "ui/testhelper/xwd.hpp"
#include "ui/theme.hpp"

namespace {

using namespace std::chrono_literals;
using quev::ui::testing::Screen;

const std::string& SampleMachine() { return SampleMachineOf(quev::mkref::Size::Small); }

// 0xRRGGBB of a packed theme colour (red in the low byte).
uint32_t rgbOf(ImU32 c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }

// The theme's colours as the programs draw them.
quev::ui::ThemeColors theme(const char* name) {
  quev::ui::HeadlessContext ctx;
  quev::ui::ApplyTheme(name);
  return quev::ui::themePalette;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = quev::ui::testing::TestDisplay::Get();
    if (!d) GTEST_SKIP() << d.error().Message();
  }

  // Starts the program and waits until the screen shows what ok accepts, at most 20 s.
  bool WaitFor(const std::function<bool(const Screen&)>& ok) {
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
      auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
      if (s && ok(*s)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

quev::common::Child Start(const char* exe, std::vector<std::string> args) {
  args.insert(args.begin(), exe);
  auto c = quev::common::Spawn(args);
  if (!c) ADD_FAILURE() << c.error().Message();
  return c ? std::move(*c) : quev::common::Child();
}

// Ends a program whose screen was checked, by its process id.
void Stop(quev::common::Child& c) {
  if (c.Pid() > 0) ::kill(c.Pid(), SIGTERM);
  (void)c.Wait();
}

int ExitCode(quev::common::Child& c) {
  auto st = c.Wait();
  return st ? st->Code : -99;
}

TEST_F(ProgramTest, TeachEndsByItselfAfterExitAfter) {
  auto c = Start(QUEV_DORVANE_EXE, {"-ref", SampleMachine(), "-exitafter", "2s"});
  EXPECT_EQ(ExitCode(c), 0);
}

TEST_F(ProgramTest, CustomCaptionGradient) {
  const auto pal = theme("light");
  auto c = Start(QUEV_DORVANE_EXE, {"-ref", SampleMachine(), "-exitafter", "60s"});
  EXPECT_TRUE(WaitFor([&](const Screen& s) {
    const uint32_t left = s.At(0, 8), right = s.At(1590, 8);
    return (left == rgbOf(pal.caption) || left == rgbOf(pal.shadow)) && right != left;
  }));
  Stop(c);
}

TEST_F(ProgramTest, NativeFrameShowsTheMenuBar) {
  auto c = Start(QUEV_DORVANE_EXE, {"-ref", SampleMachine(), "-exitafter", "60s", "-nativeframe"});
  EXPECT_TRUE(WaitFor([](const Screen& s) { return s.At(800, 4) == 0xd4d0c8 && s.At(1500, 8) == 0xd4d0c8; }));
  Stop(c);
}

TEST_F(ProgramTest, DarkThemeFaceBesideTheTabs) {
  auto c = Start(QUEV_DORVANE_EXE, {"-ref", SampleMachine(), "-exitafter", "60s", "-theme", "dark"});
  // Right of the last tab, inside the tab row of a 16 px font.
  EXPECT_TRUE(WaitFor([](const Screen& s) { return s.At(1500, 110) == 0x3a3a3a; }));
  Stop(c);
}

TEST_F(ProgramTest, LockedStudioDimsTheViewerUnderTheLogin) {
  const auto pal = theme("light");
  const uint32_t bg = rgbOf(pal.viewerBg), face = rgbOf(pal.face);
  auto c = Start(QUEV_VISTREL_EXE, {"-ref", SampleMachine(), "-exitafter", "60s"});
  // Below the dialog, inside the viewer and in the left column: darker than undimmed.
  EXPECT_TRUE(WaitFor([&](const Screen& s) {
    const uint32_t v = s.At(500, 800), l = s.At(200, 500);
    return v != bg && (v >> 16) < (bg >> 16) && (v >> 16) == (v & 0xff) && (l >> 16) < (face >> 16);
  }));
  Stop(c);
}

TEST_F(ProgramTest, SelftestEndsWithZero) {
  quev::common::TempDir out("quev-selftest");
  auto c = Start(QUEV_VISTREL_EXE, {"-ref", SampleMachine(), "-selftest", "-out", out.path().string()});
  EXPECT_EQ(ExitCode(c), 0);
}

// Where the viewer shows its picture along a row or a column of the screen: the longest run of
// pixels that differ from the viewer's background with background on both sides.
struct Span {
  int first = -1, last = -1;
};
Span PictureSpan(const Screen& s, bool row, int at, int from, int to, uint32_t bg) {
  Span best;
  int start = -1;
  for (int i = from + 1; i < to; ++i) {
    const bool inside = (row ? s.At(i, at) : s.At(at, i)) != bg;
    const bool before = (row ? s.At(i - 1, at) : s.At(at, i - 1)) != bg;
    if (inside && !before) start = i;
    if (!inside && before && start >= 0) {
      if (i - start > best.last + 1 - best.first) best = {start, i - 1};
      start = -1;
    }
  }
  return best;
}

TEST_F(ProgramTest, StudioOpensOnTheLightPageShowingTheDefaultLightRender) {
  // A copy of the studio beside a password file of its own, so that the administrator logs in.
  quev::common::TempDir dir("quev-studio");
  const std::filesystem::path exe = dir.path() / "vistrel", pw = dir.path() / "quev-passwords";
  std::filesystem::copy_file(QUEV_VISTREL_EXE, exe);
  std::ofstream(pw) << "admin = " << quev::common::Sha256Hex("light-test") << "\n";
  std::filesystem::permissions(pw, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace);
  // The first model's red channel under the default light, and its 5 x 5 areas of one grey.
  const auto cfg = quev::config::Default(SampleMachine());
  const auto scene = quev::model::LoadScene(quev::model::ScanMachine(cfg, cfg.Machines[0]).at(0)).value();
  const quev::core::GrayImage red = quev::core::RenderChannel(scene->Light, quev::core::DefaultCaptureLight(), 0);
  struct Area {
    int x, y;
    uint8_t grey;
  };
  std::vector<Area> areas;
  for (int y = 2; y + 2 < red.Height && areas.size() < 8; y += 5)
    for (int x = 2; x + 2 < red.Width && areas.size() < 8; x += 5) {
      bool same = true;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) same = same && red.GetPixel(x + dx, y + dy) == red.GetPixel(x, y);
      if (same) areas.push_back({x, y, red.GetPixel(x, y)});
    }
  ASSERT_FALSE(areas.empty());

  const uint32_t bg = rgbOf(theme("light").viewerBg);
  auto c = Start(exe.c_str(), {"-ref", SampleMachine(), "-login", "admin:light-test", "-exitafter", "60s",
                               "-nativeframe", "-link", "off", "-update", "off"});
  std::string why;
  EXPECT_TRUE(WaitFor([&](const Screen& s) {
    // A row below the tool palette, and the column through the picture's middle.
    const Span xs = PictureSpan(s, true, 600, 0, 1600, bg);
    if (xs.last - xs.first < 100) return false;
    const Span ys = PictureSpan(s, false, (xs.first + xs.last) / 2, 0, 1000, bg);
    if (ys.last - ys.first < 100) return false;
    const double zx = double(xs.last + 1 - xs.first) / double(red.Width);
    const double zy = double(ys.last + 1 - ys.first) / double(red.Height);
    for (const Area& a : areas) {
      const int sx = xs.first + int((a.x + 0.5) * zx), sy = ys.first + int((a.y + 0.5) * zy);
      const uint32_t want = uint32_t(a.grey) * 0x010101;
      if (s.At(sx, sy) != want) {
        why = "image " + std::to_string(a.x) + "," + std::to_string(a.y) + " grey " + std::to_string(a.grey) +
              " at screen " + std::to_string(sx) + "," + std::to_string(sy) + ": " + std::to_string(s.At(sx, sy));
        return false;
      }
    }
    return true;
  })) << why;
  Stop(c);
}

// The processes whose parent is pid, with their command lines.
std::vector<std::pair<pid_t, std::string>> ChildrenOf(pid_t pid) {
  std::vector<std::pair<pid_t, std::string>> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid != pid) continue;
    std::ifstream cmd(e.path() / "cmdline");
    std::string args((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
    std::replace(args.begin(), args.end(), '\0', ' ');
    out.emplace_back(std::stoi(name), args);
  }
  return out;
}

// The top-level windows' "title geometry" lines of xwininfo.
std::string WindowList() {
  auto c = quev::common::Spawn({"xwininfo", "-root", "-tree"}, true);
  if (!c || !c->Wait()) return {};
  return c->Output();
}

TEST_F(ProgramTest, SideBySideStartsThePeerInTheOtherHalf) {
  quev::common::TempDir dir("quev-split");
  const std::string cfg = (dir.path() / "quev.toml").string();
  std::ofstream(cfg) << "split_start = true\n";
  ::setenv("QUEV_CONFIG", cfg.c_str(), 1);
  auto c = Start(QUEV_VISTREL_EXE, {"-ref", SampleMachine(), "-exitafter", "60s"});
  ::unsetenv("QUEV_CONFIG");

  pid_t peer = -1;
  bool halves = false;
  for (auto end = std::chrono::steady_clock::now() + 8s; std::chrono::steady_clock::now() < end && !halves;) {
    for (const auto& [pid, args] : ChildrenOf(c.Pid()))
      if (args.find("-profile teach -split-peer") != std::string::npos) peer = pid;
    const std::string w = WindowList();
    halves = w.find("\"Color QUEV Camera Studio\")  960x1080+0+0") != std::string::npos &&
             w.find("\"Color QUEV Master Teach\")  960x1080+960+0") != std::string::npos;
    if (!halves) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(halves) << WindowList();
  EXPECT_GT(peer, 0);
  if (peer > 0) {
    EXPECT_TRUE(ChildrenOf(peer).empty()) << "the peer starts no peer of its own";
    ::kill(peer, SIGTERM);
  }
  // A peer not yet recognised must not outlive the test either.
  for (const auto& [pid, args] : ChildrenOf(c.Pid())) ::kill(pid, SIGTERM);
  Stop(c);
}

// Failures that end start-up before any window: no X server needed.
TEST(ProgramStart, FailuresBeforeTheWindow) {
  struct Case {
    const char* exe;
    std::vector<std::string> args;
    bool display;
    int code;
  };
  const Case cases[] = {
      {QUEV_DORVANE_EXE, {"-nosuch"}, true, 2},
      {QUEV_DORVANE_EXE, {"-h"}, true, 0},
      {QUEV_VISTREL_EXE, {"-login", "operator:"}, true, 2},
      {QUEV_DORVANE_EXE, {"-link", "h:0"}, true, 2},
      {QUEV_DORVANE_EXE, {"-exitafter", "1s"}, false, 2},
  };
  const char* display = ::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    if (!c.display) ::unsetenv("DISPLAY");
    std::vector<std::string> argv = {c.exe, "-ref", SampleMachine()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto child = quev::common::Spawn(argv);
    ASSERT_TRUE(child);
    EXPECT_EQ(ExitCode(*child), c.code);
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
  }
}

}  // namespace
