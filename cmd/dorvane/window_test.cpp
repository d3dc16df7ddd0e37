// Both window programs as processes on the tests' X server: they start on the sample machine,
// draw their frame and end by themselves; start-up failures end them before any window.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/process.hpp"
#include "common/scoped_env.hpp"
#include "common/sha256.hpp"
#include "common/temp_dir.hpp"
#include "config/config.hpp"
#include "common/context.hpp"
#include "common/png.hpp"
#include "link/client.hpp"
#include "link/server.hpp"
#include "snap/capture.hpp"
#include "model/ref.hpp"
#include "snap/meta.hpp"
#include "core/light.hpp"
#include "model/model.hpp"
#include "program_copy_test.hpp"
#include "sample_machine_test.hpp"
#include "ui/headless.hpp"
#include "ui/testhelper/test_display.hpp"
#include "ui/testhelper/xwd.hpp"
#include "ui/buttons.hpp"
#include "ui/fonts.hpp"
#include "ui/units.hpp"
#include "ui/x11_windows.hpp"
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

  // Waits until the screen shows what ok accepts; the 60 s deadline only catches a hang, a
  // loaded machine may take long to start the program.
  bool WaitFor(const std::function<bool(const Screen&)>& ok, std::chrono::seconds within = 60s) {
    for (auto end = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < end;) {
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

TEST_F(ProgramTest, SelftestWithoutItsPasswordEndsWithThree) {
  quev::common::TempDir out("quev-selftest");
  ::unsetenv("QUEV_SELFTEST_ADMIN_PASSWORD");
  auto c = Start(QUEV_VISTREL_EXE, {"-ref", SampleMachine(), "-selftest", "-out", out.path().string()});
  EXPECT_EQ(ExitCode(c), 3) << "the studio's login step fails";
  EXPECT_TRUE(std::filesystem::exists(out.path() / "native-metrics.json"));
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

// Areas of 5 x 5 pixels of one grey in a picture (at most 8, centred where keep accepts): they
// stand on the screen as they are whatever the zoom.
struct Area {
  int x, y;
  uint8_t grey;
};
template <class Pixel>
std::vector<Area> UniformAreas(int64_t w, int64_t h, Pixel at, const std::function<bool(int, int)>& keep = {}) {
  std::vector<Area> areas;
  for (int y = 2; y + 2 < h && areas.size() < 8; y += 5)
    for (int x = 2; x + 2 < w && areas.size() < 8; x += 5) {
      if (keep && !keep(x, y)) continue;
      bool same = true;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) same = same && at(x + dx, y + dy) == at(x, y);
      if (same) areas.push_back({x, y, at(x, y)});
    }
  return areas;
}

// Where a window stands on the screen: its columns x0 to x1 and its rows above y1.
struct Region {
  int x0 = 0, x1 = 1600, y1 = 1000;
};

// True when the viewer of the window in the region shows a w x h picture with the grey of every
// area where it belongs; why names the first area that differs.
bool ShowsAreas(const Screen& s, int64_t w, int64_t h, const std::vector<Area>& areas, uint32_t bg, std::string& why,
                Region in = {}) {
  // A row below the tool palette, and the column through the picture's middle.
  const Span xs = PictureSpan(s, true, 600, in.x0, in.x1, bg);
  if (xs.last - xs.first < 100) return false;
  const Span ys = PictureSpan(s, false, (xs.first + xs.last) / 2, 0, in.y1, bg);
  if (ys.last - ys.first < 100) return false;
  const double zx = double(xs.last + 1 - xs.first) / double(w);
  const double zy = double(ys.last + 1 - ys.first) / double(h);
  for (const Area& a : areas) {
    const int sx = xs.first + int((a.x + 0.5) * zx), sy = ys.first + int((a.y + 0.5) * zy);
    if (s.At(sx, sy) != uint32_t(a.grey) * 0x010101) {
      why = "image " + std::to_string(a.x) + "," + std::to_string(a.y) + " grey " + std::to_string(a.grey) +
            " at screen " + std::to_string(sx) + "," + std::to_string(sy) + ": " + std::to_string(s.At(sx, sy));
      return false;
    }
  }
  return true;
}

// Once the window shows, the process list no longer holds the -login password.
TEST_F(ProgramTest, LoginPasswordLeavesTheProcessList) {
  quev::common::TempDir dir("quev-cmdline");
  const std::filesystem::path exe = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", "secret");
  auto c = Start(exe.c_str(), {"-ref", SampleMachine(), "-login", "admin:secret", "-exitafter", "60s", "-link",
                               "off", "-update", "off"});
  bool shown = false;
  for (auto end = std::chrono::steady_clock::now() + 60s; !shown && std::chrono::steady_clock::now() < end;) {
    shown = quev::ui::windowOfProcess(c.Pid()).has_value();
    if (!shown) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(shown) << "the program is running with its window";
  std::ifstream in("/proc/" + std::to_string(c.Pid()) + "/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(cmdline.find("admin:"), std::string::npos);
  EXPECT_EQ(cmdline.find("secret"), std::string::npos);
  Stop(c);
}

TEST_F(ProgramTest, StudioOpensOnTheLightPageShowingTheDefaultLightRender) {
  quev::common::TempDir dir("quev-studio");
  const std::filesystem::path exe = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", "light-test");
  // The first model's red channel under the default light, and its 5 x 5 areas of one grey.
  const auto cfg = quev::config::Default(SampleMachine());
  const auto scene = quev::model::LoadScene(quev::model::ScanMachine(cfg, cfg.Machines[0]).at(0)).value();
  const quev::core::GrayImage red = quev::core::RenderChannel(scene->Light, quev::core::DefaultCaptureLight(), 0);
  const std::vector<Area> areas =
      UniformAreas(red.Width, red.Height, [&](int x, int y) { return red.GetPixel(x, y); });
  ASSERT_FALSE(areas.empty());

  const uint32_t bg = rgbOf(theme("light").viewerBg);
  auto c = Start(exe.c_str(), {"-ref", SampleMachine(), "-login", "admin:light-test", "-exitafter", "60s",
                               "-nativeframe", "-link", "off", "-update", "off"});
  std::string why;
  EXPECT_TRUE(WaitFor([&](const Screen& s) { return ShowsAreas(s, red.Width, red.Height, areas, bg, why); })) << why;
  Stop(c);
}

// The screen centre of the teach program's page tab at index among the titles, in English
// without a caption, laid out as the shell does: tabs from x 10 below the menu bar and the tool
// bar.
ImVec2 TabCentre(const std::vector<std::string>& titles, size_t index) {
  quev::ui::HeadlessContext ctx(1600, 1000, [&] { quev::ui::setupFonts(titles); });
  quev::ui::ApplyTheme("light");
  ctx.NewFrame();
  const float fh = ImGui::GetFrameHeight();
  float x = 10;
  for (size_t i = 0; i < index; ++i) x += ImGui::CalcTextSize(titles[i].c_str()).x + quev::ui::sc(24) + 2;
  const float w = ImGui::CalcTextSize(titles[index].c_str()).x;
  ctx.Render();
  const float tabsTop = fh + quev::ui::sc(34) + 4;
  return ImVec2(x + (w + quev::ui::sc(24)) / 2, tabsTop + 2 + (fh + 4) / 2);
}

ImVec2 SecondTabCentre(const char* first, const char* second) { return TabCentre({first, second}, 1); }

// The longest run of exactly one colour along a row between two columns.
int RunOf(const Screen& s, int y, int from, int to, uint32_t col, int* start) {
  int best = 0, run = 0;
  for (int x = from; x < to; ++x) {
    run = s.At(x, y) == col ? run + 1 : 0;
    if (run > best) {
      best = run;
      *start = x - run + 1;
    }
  }
  return best;
}

TEST_F(ProgramTest, AlignBenchShowsItsVerdictBannerAndTheLegendInTheViewersCorner) {
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST on the test server";
  quev::common::TempDir dir("quev-bench");
  const std::filesystem::path exe = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", "bench-test");
  const ImVec2 tab = SecondTabCentre("Align", "Align bench");
  const auto pal = theme("light");
  const uint32_t bg = rgbOf(pal.viewerBg);
  auto c = Start(exe.c_str(), {"-ref", SampleMachine(), "-login", "admin:bench-test", "-exitafter", "60s",
                               "-nativeframe", "-link", "off", "-update", "off", "-lang", "en"});
  // The first page is up once the model's picture shows in the viewer.
  ASSERT_TRUE(WaitFor([&](const Screen& s) { return s.At(800, 4) == rgbOf(pal.face) && s.At(800, 600) != bg; }));
  pointer.Click(int(tab.x), int(tab.y));
  const float u = quev::ui::sc(1);
  const int right0 = int(1600 - 8 - 380 * u);
  struct Banner {
    uint32_t fill, ink;
  };
  const Banner banners[] = {{0x00c000, 0x000000}, {0xffd800, 0x000000}, {0xff0000, 0xffffff}};
  std::string why;
  EXPECT_TRUE(WaitFor([&](const Screen& s) {
    // A banner across the right column, its text in the colour of its level.
    bool banner = false;
    for (int y = 100; y < 500 && !banner; ++y)
      for (const Banner& b : banners) {
        int start = 0;
        if (RunOf(s, y, right0, 1600, b.fill, &start) < int(300 * u)) continue;
        // Glyph pixels near the text colour: the enlarged glyphs are smoothed.
        int ink = 0;
        for (int yy = y; yy < y + int(20 * u); ++yy)
          for (int x = start; x < start + int(300 * u); ++x) {
            const uint32_t p = s.At(x, yy);
            int d = 0;
            for (int sh : {0, 8, 16}) d += std::abs(int((p >> sh) & 0xff) - int((b.ink >> sh) & 0xff));
            ink += d < 90;
          }
        if (ink < 40) {
          why = "banner text";
          return false;
        }
        banner = true;
        break;
      }
    if (!banner) {
      why = "no banner";
      return false;
    }
    // The legend: a darkened box whose lower right corner lies 8u inside the canvas's. The
    // canvas's last row and column are found inside that margin, where only background shows.
    const uint32_t dark = [&] {
      uint32_t out = 0;
      for (int sh : {0, 8, 16}) out |= (((bg >> sh) & 0xff) * 105 / 255) << sh;
      return out;
    }();
    auto near = [](uint32_t a, uint32_t b) {
      for (int sh : {0, 8, 16})
        if (std::abs(int((a >> sh) & 0xff) - int((b >> sh) & 0xff)) > 3) return false;
      return true;
    };
    // The frame's shadow line has the background's grey too: the canvas ends where two
    // background pixels meet the frame.
    int edgeX = -1, edgeY = -1;
    for (int x = right0 - 1; x > 800 && edgeX < 0; --x)
      if (s.At(x, 700) == bg && s.At(x - 1, 700) == bg && s.At(x + 1, 700) != bg) edgeX = x;
    for (int y = 995; y > 700 && edgeY < 0; --y)
      if (s.At(edgeX - 3, y) == bg && s.At(edgeX - 3, y - 1) == bg && s.At(edgeX - 3, y + 1) != bg) edgeY = y;
    if (edgeX < 0 || edgeY < 0 || s.At(edgeX - 3, edgeY - 3) != bg) {
      why = "no canvas corner";
      return false;
    }
    const int m = int(8 * u + 0.5), cx = edgeX - m, cy = edgeY - m;
    if (near(s.At(cx - 2, cy - 2), dark) && s.At(cx + 2, cy - 2) == bg && s.At(cx - 2, cy + 2) == bg) return true;
    why = "no legend";
    return false;
  })) << why;
  Stop(c);
}

// Where a preset button of the misalignment section sits in its wrapped button row: the row
// and the offset from the column's content edge, laid out as the section does with the fonts.
struct PresetSpot {
  int row = 0;
  float x = 0, w = 0;
};
PresetSpot PresetOf(const std::vector<std::string>& labels, size_t want, float limit) {
  quev::ui::HeadlessContext ctx(1600, 1000, [&] { quev::ui::setupFonts(labels); });
  quev::ui::ApplyTheme("light");
  ctx.NewFrame();
  PresetSpot at;
  float x = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    const float w = quev::ui::ButtonWidth(labels[i]);
    if (i > 0) {
      x += ImGui::GetStyle().ItemSpacing.x;
      if (x + w > limit) {
        x = 0;
        ++at.row;
      }
    }
    if (i == want) {
      at.x = x;
      at.w = w;
      break;
    }
    x += w;
  }
  ctx.Render();
  return at;
}

// The rows with a run of the colour that starts within 3 px of near, ends before x1 and is min
// to max long.
std::vector<int> RowsWithRun(const Screen& s, int near, int x1, int y0, int y1, uint32_t col, int min, int max) {
  std::vector<int> ys;
  for (int y = y0; y < y1; ++y)
    for (int x = near - 3; x <= near + 3; ++x) {
      if (s.At(x, y) != col || s.At(x - 1, y) == col) continue;
      int run = 0;
      while (x + run < x1 && s.At(x + run, y) == col) ++run;
      if (run >= min && run <= max) {
        ys.push_back(y);
        break;
      }
    }
  return ys;
}

// The studio's Defect Synthesis page at font size 10 (u), reached by pointer: its tab clicked,
// the sections above the misalignment section closed, the pointer parked after each click. The
// screen rows of the section's preset buttons, found in the column between contentX and
// columnR by the highlight colour hi of raised edges; empty when the page did not get there.
std::vector<int> OpenMisalignmentPresets(FakePointer& pointer, ImVec2 tab, ImVec2 park, size_t minRows, float u,
                                         int contentX, int columnR, uint32_t hi) {
  // Section headers are raised bars across the column; the sections above the misalignment
  // section close one by one (the random batch, eighth, starts closed).
  const auto headers = [&](const Screen& s) {
    std::vector<int> tops;
    for (int y : RowsWithRun(s, contentX, columnR, 60, 990, hi, int(300 * u), 2000))
      if (tops.empty() || y > tops.back() + 3) tops.push_back(y);
    return tops;
  };
  // The screen file may be read half drawn: a list counts once two reads 100 ms apart agree.
  const auto stableHeaders = [&](const std::vector<int>& previous, size_t atLeast,
                                 std::chrono::seconds within = 60s) {
    std::vector<int> last;
    for (auto end = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(100ms);
      auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
      if (!s) continue;
      std::vector<int> now = headers(*s);
      if (now == last && now.size() >= atLeast && now != previous) return now;
      last = std::move(now);
    }
    return std::vector<int>{};
  };
  // Six headers show at first on this page, five on the lighting page. A click that came before
  // the window took input is made again, until the page shows.
  std::vector<int> tops;
  for (auto end = std::chrono::steady_clock::now() + 60s; tops.size() < 6 && std::chrono::steady_clock::now() < end;) {
    pointer.Click(int(tab.x), int(tab.y));
    pointer.Move(int(park.x), int(park.y));
    tops = stableHeaders({}, 6, 3s);
  }
  const size_t order[] = {0, 1, 2, 3, 4, 5, 6, 8};
  for (size_t k = 0; k < std::size(order); ++k) {
    const size_t i = order[k], need = k + 1 < std::size(order) ? order[k + 1] + 1 : 10;
    if (tops.size() <= i) {
      ADD_FAILURE() << "header " << i;
      return {};
    }
    // Each closed section moves the headers below it up: the next click waits for that. A click
    // the page did not take (a busy frame on a loaded machine) is made again; one taken twice
    // leaves the list as it was, and the next click closes the section.
    std::vector<int> next;
    for (auto end = std::chrono::steady_clock::now() + 60s; next.empty() && std::chrono::steady_clock::now() < end;) {
      pointer.Click(contentX + 40, tops[i] + 5);
      pointer.Move(int(park.x), int(park.y));
      next = stableHeaders(tops, need, 10s);
    }
    tops = std::move(next);
  }
  // The preset rows: buttons starting at the content edge below the tenth header.
  for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(50ms);
    auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
    if (!s) continue;
    const std::vector<int> tops = headers(*s);
    if (tops.size() < 10) continue;
    std::vector<int> rows;
    for (int y : RowsWithRun(*s, contentX, columnR, tops[9] + 10, 990, hi, int(70 * u), int(280 * u)))
      if (rows.empty() || y > rows.back() + 3) rows.push_back(y);
    if (rows.size() >= minRows) return rows;
  }
  return {};
}

TEST_F(ProgramTest, StudioLiftWarnsThatDrawingIsOffAndHidesTheOutlines) {
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST on the test server";
  quev::common::TempDir dir("quev-lift");
  const std::filesystem::path exe = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", "lift-test");
  // A small font keeps the section and the collapsed headers above it inside the column.
  const float saved = quev::ui::uiFontSize;
  quev::ui::uiFontSize = 10;
  const ImVec2 tab = SecondTabCentre("Light & GV", "Defect Synthesis");
  const float u = quev::ui::sc(1);
  const int contentX = int(8 + 6 * u), columnR = int(8 + 340 * u);
  const PresetSpot lift = PresetOf({"None", "Slight shift", "Severe shift", "Lift", "Camera default misalignment"}, 3,
                                   340 * u - 12 * u);
  quev::ui::uiFontSize = saved;
  const auto pal = theme("light");
  const uint32_t hi = rgbOf(pal.highlight);
  const ImU32 warnU = ImGui::ColorConvertFloat4ToU32(pal.textWarn);
  const uint32_t warn = rgbOf(warnU);
  // -exitafter only ends a program that a failed test left behind.
  auto c = Start(exe.c_str(), {"-ref", SampleMachine(), "-login", "admin:lift-test", "-exitafter", "300s",
                               "-nativeframe", "-link", "off", "-update", "off", "-lang", "en", "-fontsize", "10"});
  ASSERT_TRUE(WaitFor([&](const Screen& s) { return s.At(800, 4) == rgbOf(pal.face); }));

  // No warning yet.
  const std::vector<int> rows =
      OpenMisalignmentPresets(pointer, tab, {1590, 990}, size_t(lift.row) + 1, u, contentX, columnR, hi);
  ASSERT_GT(rows.size(), size_t(lift.row)) << "preset rows";
  const auto warned = [&](const Screen& s) {
    int n = 0;
    for (int y = rows[0]; y < 990; ++y)
      for (int x = contentX; x < columnR; ++x) {
        const uint32_t p = s.At(x, y);
        int d = 0;
        for (int sh : {0, 8, 16}) d += std::abs(int((p >> sh) & 0xff) - int((warn >> sh) & 0xff));
        n += d < 60;
      }
    return n;
  };
  // The automatic specks' outlines: the only pixels of the grey picture with more green and
  // blue than red.
  const int viewerR = int(1600 - 8 - 380 * u - 10);
  const auto outlines = [&](const Screen& s) {
    int n = 0;
    for (int y = 100; y < 950; ++y)
      for (int x = columnR + 10; x < viewerR; ++x) {
        const uint32_t p = s.At(x, y);
        const int r = int(p >> 16), g = int((p >> 8) & 0xff), b = int(p & 0xff);
        n += g > r + 40 && b > r + 40;
      }
    return n;
  };
  auto before = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
  ASSERT_TRUE(before);
  EXPECT_LT(warned(*before), 5);
  EXPECT_GT(outlines(*before), 20);
  // A click the program did not take (a busy frame on a loaded machine) is made again; picking
  // the same preset twice changes nothing more.
  bool lifted = false;
  for (auto end = std::chrono::steady_clock::now() + 60s; !lifted && std::chrono::steady_clock::now() < end;) {
    pointer.Click(int(contentX + lift.x + lift.w / 2), rows[size_t(lift.row)] + 6);
    pointer.Move(1590, 990);
    lifted = WaitFor([&](const Screen& s) { return warned(s) > 40 && outlines(s) == 0; }, 10s);
  }
  EXPECT_TRUE(lifted);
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

// A studio in the test: which frames each published revision was asked for, answered with one
// grey.
struct FrameLog {
  std::mutex mu;
  std::vector<std::string> asked;  // "channel kind"
  bool has(const std::string& k) {
    std::lock_guard lock(mu);
    return std::find(asked.begin(), asked.end(), k) != asked.end();
  }
};
quev::link::RenderFunc Grey(std::shared_ptr<FrameLog> log, int64_t w, int64_t h, uint8_t grey) {
  return [=](const std::string& ch, const std::string& kind) -> quev::common::Result<quev::snap::Frame> {
    {
      std::lock_guard lock(log->mu);
      log->asked.push_back(ch + " " + kind);
    }
    return quev::snap::Frame{w, h, quev::common::Bytes(size_t(w * h), grey)};
  };
}

template <class P>
bool Within(P pred, std::chrono::seconds limit = 60s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_F(ProgramTest, TeachFollowsAStudioThatStartsAfterIt) {
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST on the test server";
  quev::common::TempDir dir("quev-follow");
  const std::filesystem::path exe = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", "follow-test");
  const auto cfg = quev::config::Default(SampleMachine());
  const auto models = quev::model::ScanMachine(cfg, cfg.Machines[0]);
  const auto scene = quev::model::LoadScene(models.at(0)).value();
  std::string addr;
  {
    auto probe = quev::link::Server::Listen("127.0.0.1:0", "probe");
    ASSERT_TRUE(probe);
    addr = (*probe)->Addr();
  }
  const auto pal = theme("light");
  auto c = Start(exe.c_str(), {"-ref", SampleMachine(), "-login", "admin:follow-test", "-exitafter", "60s",
                               "-nativeframe", "-link", addr, "-update", "off", "-lang", "en"});
  const uint32_t bg = rgbOf(pal.viewerBg);
  ASSERT_TRUE(WaitFor([&](const Screen& s) { return s.At(800, 4) == rgbOf(pal.face) && s.At(800, 600) != bg; }));

  // The studio comes up after the teach program.
  auto srv = quev::link::Server::Listen(addr, "quev-camera-studio 1");
  ASSERT_TRUE(srv) << srv.error().Message();
  EXPECT_TRUE(Within([&] {
    for (const auto& p : (*srv)->Peers())
      if (p.App == "quev-teach 1" && p.Pid == c.Pid()) return true;
    return false;
  }));
  quev::snap::Meta meta;
  meta.Format = "quev-snap";
  meta.Version = 1;
  meta.Producer = "quev-teach";
  meta.Model = quev::model::Ref(scene->Info);
  meta.Width = scene->W;
  meta.Height = scene->H;
  meta.Recipe = quev::snap::NewRecipe(scene->Product, quev::core::DefaultCaptureLight(), {0, 0, 1}, {}, {});
  auto first = std::make_shared<FrameLog>();
  ASSERT_EQ((*srv)->Publish(Grey(first, scene->W, scene->H, 0x4d), meta), 1);
  const ImVec2 tab = TabCentre({"Align", "Align bench", "Golden Board", "Defect Detection"}, 3);
  pointer.Click(int(tab.x), int(tab.y));
  EXPECT_TRUE(Within([&] { return first->has("red test") && first->has("red good"); }));
  // The studio's frame is the picture: its grey fills the viewer.
  EXPECT_TRUE(WaitFor([&](const Screen& s) {
    int n = 0;
    for (int y = 0; y < 1000; y += 4)
      for (int x = 0; x < 1600; x += 4) n += s.At(x, y) == 0x4d4d4d;
    return n > 2000;
  }));

  // A restarted studio is asked for its first revision.
  (void)(*srv)->Close();
  srv = quev::link::Server::Listen(addr, "quev-camera-studio 1");
  ASSERT_TRUE(srv) << srv.error().Message();
  auto again = std::make_shared<FrameLog>();
  ASSERT_EQ((*srv)->Publish(Grey(again, scene->W, scene->H, 0x4d), meta), 1);
  EXPECT_TRUE(Within([&] { return again->has("red test"); }));

  // One with another model is not followed: its revision is passed over for the next one.
  (void)(*srv)->Close();
  srv = quev::link::Server::Listen(addr, "quev-camera-studio 1");
  ASSERT_TRUE(srv) << srv.error().Message();
  ASSERT_TRUE(Within([&] { return (*srv)->Peers().size() == 1; }));
  quev::snap::Meta other = meta;
  other.Model.ID = "FM1/PCB-B";
  auto foreign = std::make_shared<FrameLog>(), next = std::make_shared<FrameLog>();
  (*srv)->Publish(Grey(foreign, scene->W, scene->H, 0x4d), other);
  (*srv)->Publish(Grey(next, scene->W, scene->H, 0x4d), meta);
  EXPECT_TRUE(Within([&] { return next->has("red test"); }));
  EXPECT_TRUE(foreign->asked.empty());
  Stop(c);
}

// A click on a studio button at that changes the published scene: the time from the click to
// the teach window in the region showing the new revision's red test frame, and that frame;
// shown is the frame it showed before. Nothing (and a failure) when it never does.
std::optional<std::pair<std::chrono::steady_clock::duration, quev::snap::Frame>> PresetReachesTheTeachWindow(
    quev::link::Client& cli, FakePointer& pointer, ImVec2 at, ImVec2 park, Region right,
    const quev::snap::Frame& shown, uint32_t bg) {
  // The teach window's picture as it stands, sampled over its viewer.
  const auto picture = [&](const Screen& s) {
    std::vector<uint32_t> px;
    for (int y = 200; y < right.y1 - 80; y += 5)
      for (int x = right.x0 + 10; x < right.x1 - 10; x += 5) px.push_back(s.At(x, y));
    return px;
  };
  auto before = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
  if (!before) {
    ADD_FAILURE() << before.error().Message();
    return std::nullopt;
  }
  const std::vector<uint32_t> still = picture(*before);
  const auto sc0 = cli.Scene();
  const int64_t rev0 = sc0 ? sc0->Rev : 0;
  // The frame of the revision the edit publishes, as the link gives it, fetched beside the
  // screen reads so that they go on meanwhile.
  auto fetched = std::async(std::launch::async, [&cli, rev0]() -> quev::common::Result<quev::snap::Frame> {
    std::optional<quev::link::Scene> sc;
    if (!Within([&] { return (sc = cli.Scene()) && sc->Rev > rev0; }))
      return quev::common::Fail(quev::common::Error("no revision after the edit"));
    auto f = cli.Frame(quev::common::Context::WithTimeout(60s), sc->Rev, "red", "test");
    if (!f) return quev::common::Fail(f.error());
    return std::move(f->Frame);
  });
  // The screens that differ from the last one kept, with the time each was read by.
  struct Seen {
    std::chrono::steady_clock::time_point at;
    Screen s;
  };
  std::vector<Seen> seen;
  std::optional<quev::snap::Frame> edited;
  std::vector<Area> areas;
  std::string why;
  // A click the studio did not take (a busy frame) is made again.
  for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
    pointer.Click(int(at.x), int(at.y));
    const auto clicked = std::chrono::steady_clock::now();
    pointer.Move(int(park.x), int(park.y));
    seen.clear();
    for (auto wait = clicked + 10s; std::chrono::steady_clock::now() < wait;) {
      auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
      const auto read = std::chrono::steady_clock::now();
      if (s && picture(*s) != (seen.empty() ? still : picture(seen.back().s))) {
        if (seen.size() == 20) seen.erase(seen.begin());
        seen.push_back({read, std::move(*s)});
      }
      if (!edited && fetched.wait_for(0s) == std::future_status::ready) {
        auto f = fetched.get();
        if (!f) {
          ADD_FAILURE() << f.error().Message();
          return std::nullopt;
        }
        edited = std::move(*f);
        // Its areas of one grey where the frame before had another: only the new frame shows
        // them.
        const auto px = [](const quev::snap::Frame& fr, int x, int y) {
          return fr.Pix[size_t(y) * size_t(fr.Width) + size_t(x)];
        };
        areas = UniformAreas(
            edited->Width, edited->Height, [&](int x, int y) { return px(*edited, x, y); },
            [&](int x, int y) { return px(*edited, x, y) != px(shown, x, y); });
        if (areas.empty()) {
          ADD_FAILURE() << "the edit moved nothing";
          return std::nullopt;
        }
      }
      if (edited)
        for (const Seen& v : seen)
          if (ShowsAreas(v.s, edited->Width, edited->Height, areas, bg, why, right))
            return std::make_pair(v.at - clicked, std::move(*edited));
      std::this_thread::sleep_for(5ms);
    }
  }
  ADD_FAILURE() << "the teach window never showed the edited frame: " << why;
  return std::nullopt;
}

// An edit by pointer in the studio window reaches the teach window beside it: the studio placed
// left, the teach program right in focus view, the misalignment preset "Severe shift" picked on
// the synthesis page. cli follows the studio as a teach program does; red and areas are the
// frame of the revision the teach window shows now.
void EditInTheStudioMovesTheTeachPicture(quev::link::Client& cli, quev::common::Child& studio,
                                         quev::common::Child& teach, FakePointer& pointer,
                                         const quev::snap::Frame& red, const std::vector<Area>& areas, uint32_t bg) {
  // Without a window manager both windows stand at 0,0; the programs lay themselves out anew.
  const auto sw = quev::ui::windowOfProcess(studio.Pid()), tw = quev::ui::windowOfProcess(teach.Pid());
  ASSERT_TRUE(sw && tw);
  ASSERT_TRUE(quev::ui::moveResizeWindow(*sw, {0, 0, 960, 1080}));
  ASSERT_TRUE(quev::ui::moveResizeWindow(*tw, {960, 0, 960, 1080}));
  const Region right{960, 1920, 1080};
  // Focus view (F11, the keys go to the teach window, shown last) gives the picture the whole
  // width of its half; the pointer rests on the studio's status bar, away from both pictures.
  const ImVec2 park(150, 1072);
  pointer.Move(int(park.x), int(park.y));
  pointer.Key(0xffc8);
  std::string why;
  ASSERT_TRUE(Within([&] {
    auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
    return s && PictureSpan(*s, true, 600, right.x0, right.x1, bg).first < right.x0 + 100 &&
           ShowsAreas(*s, red.Width, red.Height, areas, bg, why, right);
  })) << "the teach window in focus view: " << why;

  // The misalignment presets of the studio's synthesis page, laid out at font size 10.
  const float saved = quev::ui::uiFontSize;
  quev::ui::uiFontSize = 10;
  const ImVec2 tab = SecondTabCentre("Light & GV", "Defect Synthesis");
  const float u = quev::ui::sc(1);
  const int contentX = int(8 + 6 * u), columnR = int(8 + 340 * u);
  quev::ui::uiFontSize = saved;
  const uint32_t hi = rgbOf(theme("light").highlight);
  const std::vector<int> rows = OpenMisalignmentPresets(pointer, tab, park, 1, u, contentX, columnR, hi);
  ASSERT_FALSE(rows.empty()) << "preset rows";
  // The buttons in reading order, from the raised top edges of each row: "None", "Slight
  // shift", "Severe shift", ...
  auto shot = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
  ASSERT_TRUE(shot);
  struct Button {
    int x, w, y;
  };
  std::vector<Button> buttons;
  for (int y : rows)
    for (int x = contentX - 3; x < columnR; ++x) {
      int run = 0;
      while (x + run < columnR && shot->At(x + run, y) == hi) ++run;
      if (run >= int(20 * u)) buttons.push_back({x, run, y});
      x += run;
    }
  ASSERT_GE(buttons.size(), 3u);

  // A machine loaded many times over may stall either program for a while: a slow edit is
  // followed by another preset, and the quickest counts. A slow link or a slow teach program is
  // slow every time.
  std::vector<long long> times;
  quev::snap::Frame last = red;
  for (size_t preset : {2, 1, 0}) {  // "Severe shift", "Slight shift", "None"
    const Button& b = buttons[preset];
    auto t = PresetReachesTheTeachWindow(cli, pointer, ImVec2(float(b.x + b.w / 2), float(b.y + 6)), park, right,
                                         last, bg);
    if (!t) return;
    times.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(t->first).count());
    last = std::move(t->second);
    if (times.back() < 1000) break;
  }
  std::string list;
  for (long long ms : times) list += (list.empty() ? "" : ", ") + std::to_string(ms) + " ms";
  std::printf("studio edit to the teach window's picture: %s\n", list.c_str());
  EXPECT_LT(*std::min_element(times.begin(), times.end()), 1000)
      << "from the click to the teach window showing the edited frame: " << list;
}

// The studio program publishes its page: a link client gets the loaded model's scene, its red
// test frame is what the camera program renders of that description, and the teach program
// shows it.
TEST_F(ProgramTest, StudioPublishesItsSceneToTheLink) {
  quev::common::TempDir dir("quev-publish");
  const std::filesystem::path exe = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", "publish-test");
  std::string addr;
  {
    auto probe = quev::link::Server::Listen("127.0.0.1:0", "probe");
    ASSERT_TRUE(probe);
    addr = (*probe)->Addr();
  }
  // The small font keeps the synthesis page's sections inside the studio's half of the screen.
  auto c = Start(exe.c_str(), {"-ref", SampleMachine(), "-login", "admin:publish-test", "-exitafter", "60s",
                               "-nativeframe", "-link", addr, "-update", "off", "-lang", "en", "-fontsize", "10"});
  std::unique_ptr<quev::link::Client> cli;
  ASSERT_TRUE(Within([&] {
    auto d = quev::link::Client::Dial(addr, "quev-teach 1", 2s);
    if (d) cli = std::move(*d);
    return cli != nullptr;
  }));
  std::optional<quev::link::Scene> sc;
  ASSERT_TRUE(Within([&] { return (sc = cli->Scene()).has_value(); }));
  EXPECT_GE(sc->Rev, 1);
  EXPECT_EQ(sc->Meta.Model.ID, "FM1/PCB-A");
  EXPECT_EQ(sc->Meta.Producer, "quev-camera-studio 1");
  auto f = cli->Frame(quev::common::Context::WithTimeout(60s), sc->Rev, "red", "test");
  ASSERT_TRUE(f) << f.error().Message();

  // The teach program on the same address shows that frame on its defect tab: areas of one
  // grey in it stand on the screen as they are.
  const quev::snap::Frame& red = f->Frame;
  const std::vector<Area> areas = UniformAreas(
      red.Width, red.Height, [&](int x, int y) { return red.Pix[size_t(y) * size_t(red.Width) + size_t(x)]; });
  ASSERT_FALSE(areas.empty());
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST on the test server";
  const std::filesystem::path teachExe = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", "publish-test");
  const auto pal = theme("light");
  const uint32_t bg = rgbOf(pal.viewerBg);
  const ImVec2 tab = TabCentre({"Align", "Align bench", "Golden Board", "Defect Detection"}, 3);
  auto studioScreen = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
  ASSERT_TRUE(studioScreen);
  auto t = Start(teachExe.c_str(), {"-ref", SampleMachine(), "-login", "admin:publish-test", "-exitafter", "60s",
                                    "-nativeframe", "-link", addr, "-update", "off", "-lang", "en"});
  // The teach window comes up over the studio's: a tab stands where the studio has none.
  ASSERT_TRUE(WaitFor([&](const Screen& s) {
    for (int x = int(tab.x) - 10; x <= int(tab.x) + 10; ++x)
      if (s.At(x, int(tab.y)) != studioScreen->At(x, int(tab.y))) return s.At(800, 600) != bg;
    return false;
  }));
  pointer.Click(int(tab.x), int(tab.y));
  std::string why;
  EXPECT_TRUE(WaitFor([&](const Screen& s) { return ShowsAreas(s, red.Width, red.Height, areas, bg, why); })) << why;
  EditInTheStudioMovesTheTeachPicture(*cli, c, t, pointer, red, areas, bg);
  cli->Close();
  Stop(t);
  Stop(c);

  const std::filesystem::path desc = dir.path() / "published.json", out = dir.path() / "rendered";
  ASSERT_TRUE(quev::snap::WriteMeta(desc, sc->Meta));
  auto cam = quev::common::Spawn({QUEV_CAMERA_EXE, "-in", desc.string(), "-out", out.string(), "-channels", "red"});
  ASSERT_TRUE(cam) << cam.error().Message();
  ASSERT_EQ(ExitCode(*cam), 0);
  std::ifstream in(out / "red.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto rendered = quev::common::DecodePngGray(png);
  ASSERT_TRUE(rendered) << rendered.error().Message();
  EXPECT_EQ(rendered->Width, red.Width);
  EXPECT_TRUE(std::equal(rendered->Data.begin(), rendered->Data.end(), red.Pix.begin(), red.Pix.end()));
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

// Captures saved by the studio and loaded and saved again by the teach program, through their
// buttons.
namespace capture_window {

namespace fs = std::filesystem;

// The push buttons that start at a column's content edge below its first section header: per
// row the top of the highlight edges and the centre of each button on it.
struct ButtonRow {
  int y = 0;
  std::vector<int> xs, widths;
};
std::vector<ButtonRow> ButtonRows(const Screen& s, int contentX, int columnR, uint32_t hi, float u) {
  std::vector<ButtonRow> rows;
  const std::vector<int> headers = RowsWithRun(s, contentX, columnR, 60, 990, hi, int(300 * u), 2000);
  if (headers.empty()) return rows;
  for (int y : RowsWithRun(s, contentX, columnR, headers[0] + 4, 990, hi, int(70 * u), int(280 * u))) {
    if (!rows.empty() && y <= rows.back().y + 3) continue;
    ButtonRow r;
    r.y = y;
    for (int x = contentX - 3; x < columnR; ++x) {
      if (s.At(x, y) != hi || s.At(x - 1, y) == hi) continue;
      int run = 0;
      while (x + run < columnR && s.At(x + run, y) == hi) ++run;
      if (run >= int(70 * u) && run <= int(280 * u)) {
        r.xs.push_back(x + run / 2);
        r.widths.push_back(run);
      }
      x += run;
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HasCapture(const fs::path& dir) {
  for (const char* f : {"snap.json", "red.png", "red-good.png", "green.png", "green-good.png", "blue.png",
                        "blue-good.png"})
    if (!fs::exists(dir / f)) return false;
  return true;
}

// The button rows of a column once two reads of the screen 300 ms apart agree: lines that show
// up late (the alignment status) move the rows below them.
std::vector<ButtonRow> StableRows(int contentX, int columnR, uint32_t hi, float u, std::chrono::seconds within) {
  std::vector<int> last;
  for (auto end = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(300ms);
    auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
    if (!s) continue;
    auto rows = ButtonRows(*s, contentX, columnR, hi, u);
    std::vector<int> now;
    for (const ButtonRow& r : rows) {
      now.push_back(r.y);
      now.insert(now.end(), r.xs.begin(), r.xs.end());
      now.insert(now.end(), r.widths.begin(), r.widths.end());
    }
    if (!rows.empty() && now == last) return rows;
    last = std::move(now);
  }
  return {};
}

// The teach program's defect tab shows its capture section's button rows: Load Image and
// Inspect, Snap, then Load and Save, the last three as narrow as a button gets (another page's
// rows of the same counts hold wider buttons).
std::optional<ButtonRow> LoadRow(const std::vector<ButtonRow>& rows, float u) {
  if (rows.size() < 3 || rows[1].xs.size() != 1 || rows[2].xs.size() != 2) return std::nullopt;
  const int narrow = int(75 * u) + 3;
  if (rows[1].widths[0] > narrow || rows[2].widths[0] > narrow || rows[2].widths[1] > narrow) return std::nullopt;
  return rows[2];
}

class CaptureProgramTest : public ProgramTest {
 protected:
  // The Load and Save row of the teach program's capture section as it stands now.
  std::optional<ButtonRow> TeachLoadRow(std::chrono::seconds within = 3s) {
    const float u = quev::ui::sc(1);
    return LoadRow(StableRows(int(8 + 6 * u), int(8 + 340 * u), rgbOf(theme("light").highlight), u, within), u);
  }
  // The defect tab clicked until that row shows, once the window is up (its menu bar shows).
  bool OpenTeachDefectTab(FakePointer& pointer) {
    const ImVec2 tab = TabCentre({"Align", "Align bench", "Golden Board", "Defect Detection"}, 3);
    const uint32_t face = rgbOf(theme("light").face);
    if (!WaitFor([&](const Screen& s) { return s.At(800, 4) == face; })) return false;
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
      pointer.Click(int(tab.x), int(tab.y), 500ms);
      pointer.Move(1590, 990);
      if (TeachLoadRow()) return true;
    }
    return false;
  }
  // Clicks the row's button (0 Load, 1 Save), found anew each time, until done holds; a click
  // the program did not take is made again.
  bool ClickUntil(FakePointer& pointer, size_t button, const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < end;) {
      const auto row = TeachLoadRow(10s);
      if (!row) continue;
      pointer.Click(row->xs[button], row->y + 8, 500ms);
      pointer.Move(1590, 990);
      if (Within(done, 20s)) return true;
    }
    return false;
  }
};

TEST_F(CaptureProgramTest, TheStudiosSavedCaptureLoadsAndSavesInTheTeachProgram) {
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST on the test server";
  quev::common::TempDir dir("quev-capture-window");
  const fs::path folder = dir.path() / "captures" / "FM1-PCB-A";
  // The programs started here take these.
  quev::common::ScopedEnv captures("QUEV_CAPTURES", (dir.path() / "captures").string());
  quev::common::ScopedEnv camera("QUEV_CAMERA_EXE", std::string(QUEV_CAMERA_EXE));
  const float u = quev::ui::sc(1);
  const uint32_t hi = rgbOf(theme("light").highlight);
  const uint32_t bg = rgbOf(theme("light").viewerBg);

  // The studio's "Save capture": the first button of its right column on the synthesis tab.
  const fs::path studio = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", "capture-test");
  const ImVec2 tab = SecondTabCentre("Light & GV", "Defect Synthesis");
  const int rightX = int(1600 - 8 - 380 * u + 6 * u);
  auto c = Start(studio.c_str(), {"-ref", SampleMachine(), "-login", "admin:capture-test", "-exitafter", "300s",
                                  "-nativeframe", "-link", "off", "-update", "off", "-lang", "en"});
  bool shown = false;
  for (auto end = std::chrono::steady_clock::now() + 60s; !shown && std::chrono::steady_clock::now() < end;) {
    pointer.Click(int(tab.x), int(tab.y), 500ms);
    pointer.Move(1590, 990);
    shown = !StableRows(rightX, 1600 - 8, hi, u, 3s).empty();
  }
  ASSERT_TRUE(shown) << "the output panel";
  bool saved = false;
  for (auto end = std::chrono::steady_clock::now() + 120s; !saved && std::chrono::steady_clock::now() < end;) {
    const auto rows = StableRows(rightX, 1600 - 8, hi, u, 10s);
    if (rows.empty()) continue;
    pointer.Click(rows[0].xs[0], rows[0].y + 8, 500ms);
    pointer.Move(1590, 990);
    saved = Within([&] { return HasCapture(folder) && fs::exists(folder / "scenario.xml"); }, 20s);
  }
  ASSERT_TRUE(saved);
  Stop(c);
  auto written = quev::snap::ReadMeta(folder);
  ASSERT_TRUE(written) << written.error().Message();
  EXPECT_EQ(written->Meta.Images.size(), 6u);
  EXPECT_EQ(written->Meta.Model.ID, "FM1/PCB-A");

  // The teach program's path field offers that folder: "Load" shows its red image.
  auto red = quev::common::DecodePngGray(ReadAll(folder / "red.png"));
  ASSERT_TRUE(red) << red.error().Message();
  const std::vector<Area> areas =
      UniformAreas(red->Width, red->Height, [&](int x, int y) { return red->Data[size_t(y * red->Width + x)]; });
  ASSERT_FALSE(areas.empty());
  const fs::path teach = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", "capture-test");
  auto t = Start(teach.c_str(), {"-ref", SampleMachine(), "-login", "admin:capture-test", "-exitafter", "300s",
                                 "-nativeframe", "-link", "off", "-update", "off", "-lang", "en"});
  ASSERT_TRUE(OpenTeachDefectTab(pointer)) << "the capture section";
  std::string why;
  shown = ClickUntil(pointer, 0, [&] {
    auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
    return s && ShowsAreas(*s, red->Width, red->Height, areas, bg, why);
  });
  EXPECT_TRUE(shown) << why;
  // Its "Save" adds the inspection parameters of the model.
  const bool params = ClickUntil(pointer, 1, [&] { return fs::exists(folder / "inspect.json"); });
  Stop(t);
  ASSERT_TRUE(params);
  const auto j = nlohmann::json::parse(ReadAll(folder / "inspect.json"), nullptr, false);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j.value("model", ""), "FM1/PCB-A");
}

TEST_F(CaptureProgramTest, ALinkedTeachProgramSavesTheStudiosFramesAsTheCameraRendersThem) {
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST on the test server";
  quev::common::TempDir dir("quev-capture-linked");
  const fs::path folder = dir.path() / "captures" / "FM1-PCB-A";
  // The programs started here take these.
  quev::common::ScopedEnv captures("QUEV_CAPTURES", (dir.path() / "captures").string());
  quev::common::ScopedEnv camera("QUEV_CAMERA_EXE", std::string(QUEV_CAMERA_EXE));
  std::string addr;
  {
    auto probe = quev::link::Server::Listen("127.0.0.1:0", "probe");
    ASSERT_TRUE(probe);
    addr = (*probe)->Addr();
  }
  const fs::path studio = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", "linked-test");
  auto c = Start(studio.c_str(), {"-ref", SampleMachine(), "-login", "admin:linked-test", "-exitafter", "300s",
                                  "-nativeframe", "-link", addr, "-update", "off", "-lang", "en"});
  // The studio's red test frame, as the teach program will see it.
  std::unique_ptr<quev::link::Client> cli;
  ASSERT_TRUE(Within([&] {
    auto d = quev::link::Client::Dial(addr, "quev-teach 1", 2s);
    if (d) cli = std::move(*d);
    return cli != nullptr;
  }));
  std::optional<quev::link::Scene> sc;
  ASSERT_TRUE(Within([&] { return (sc = cli->Scene()).has_value(); }));
  auto f = cli->Frame(quev::common::Context::WithTimeout(60s), sc->Rev, "red", "test");
  ASSERT_TRUE(f) << f.error().Message();
  cli->Close();
  const quev::snap::Frame& red = f->Frame;
  const std::vector<Area> areas = UniformAreas(
      red.Width, red.Height, [&](int x, int y) { return red.Pix[size_t(y) * size_t(red.Width) + size_t(x)]; });
  ASSERT_FALSE(areas.empty());

  const fs::path teach = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", "linked-test");
  auto t = Start(teach.c_str(), {"-ref", SampleMachine(), "-login", "admin:linked-test", "-exitafter", "300s",
                                 "-nativeframe", "-link", addr, "-update", "off", "-lang", "en"});
  ASSERT_TRUE(OpenTeachDefectTab(pointer)) << "the capture section";
  const uint32_t bg = rgbOf(theme("light").viewerBg);
  std::string why;
  ASSERT_TRUE(WaitFor([&](const Screen& s) { return ShowsAreas(s, red.Width, red.Height, areas, bg, why); })) << why;
  const bool saved = ClickUntil(pointer, 1, [&] { return HasCapture(folder) && fs::exists(folder / "inspect.json"); });
  Stop(t);
  Stop(c);
  ASSERT_TRUE(saved);

  // The camera program renders the same red image of the saved description.
  const fs::path out = dir.path() / "rendered";
  auto cam =
      quev::common::Spawn({QUEV_CAMERA_EXE, "-in", (folder / "snap.json").string(), "-out", out.string(), "-channels", "red"});
  ASSERT_TRUE(cam) << cam.error().Message();
  ASSERT_EQ(ExitCode(*cam), 0);
  auto rendered = quev::common::DecodePngGray(ReadAll(out / "red.png"));
  auto savedRed = quev::common::DecodePngGray(ReadAll(folder / "red.png"));
  ASSERT_TRUE(rendered && savedRed);
  EXPECT_EQ(rendered->Data, savedRed->Data);
  EXPECT_TRUE(std::equal(savedRed->Data.begin(), savedRed->Data.end(), red.Pix.begin(), red.Pix.end()));
}

}  // namespace capture_window
