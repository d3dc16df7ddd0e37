// The update end to end on the tests' X server: a copy of the programs checks a release service
// on the loopback, downloads the signed package beside itself, shows the dialog, and installs
// the package on the click of "Install and restart".
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/update_archive_test.hpp"
#include "common/fsio.hpp"
#include "common/process.hpp"
#include "common/scoped_env.hpp"
#include "common/temp_dir.hpp"
#include "program_copy_test.hpp"
#include "sample_machine_test.hpp"
#include "ui/headless.hpp"
#include "ui/testhelper/test_display.hpp"
#include "ui/testhelper/xwd.hpp"
#include "ui/theme.hpp"
#include "updater/test_service.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
namespace ut = quev::updater::testing;

// The archive of the entries, as bytes.
std::string Zip(const fs::path& at, const std::vector<quev::app::testing::zipEntry>& entries) {
  if (!quev::app::testing::writeZip(at, entries)) std::abort();
  return *quev::common::ReadFile(at, 1 << 26);
}

std::string Read(const fs::path& p) {
  auto s = quev::common::ReadFile(p, 1 << 26);
  return s ? *s : std::string();
}

// 0xRRGGBB of a packed theme colour (red in the low byte).
uint32_t rgbOf(ImU32 c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }

// Every channel within 8.
bool near(uint32_t a, uint32_t b) {
  for (int sh = 0; sh < 24; sh += 8)
    if (std::abs(int((a >> sh) & 0xff) - int((b >> sh) & 0xff)) > 8) return false;
  return true;
}

class UpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QUEV_UPDATE_TEST_KEYS
    GTEST_SKIP() << "needs a test build (QUEV_UPDATE_TEST_KEYS=ON) to pass the service's key";
#endif
    auto d = quev::ui::testing::TestDisplay::Get();
    if (!d) GTEST_SKIP() << d.error().Message();
    pointer.emplace();  // once DISPLAY names the test server
    fs::create_directories(folder());
    for (const char* exe : {QUEV_DORVANE_EXE, QUEV_VISTREL_EXE, QUEV_CAMERA_EXE})
      fs::copy_file(exe, folder() / fs::path(exe).filename());
  }
  void TearDown() override { ::unsetenv("QUEV_UPDATE_KEYS"); }

  fs::path folder() const { return dir.path() / "quev"; }

  // Serves release 0.1.17 of platform with the package, signed by a key passed in
  // QUEV_UPDATE_KEYS, and starts the folder's teach program against it.
  quev::common::Child Start(const std::string& platform, const std::string& file, const std::string& pkg) {
    quev::updater::Manifest m = ut::SampleManifest(key, pkg);
    m.Platform = platform;
    m.VersionCode = 117;
    m.File = file;
    if (!quev::updater::Sign(m, key.secret)) std::abort();
    const std::string body = ut::ManifestJson(m);
    const std::string api = "/release/v1/apps/quev-teach/" + platform;
    svc.server.Get(api + "/latest", [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    });
    svc.server.Get(api + "/releases/117/download",
                   [pkg](const httplib::Request&, httplib::Response& res) { ut::ServeChunked(res, 200, pkg); });
    svc.Start();
    ::setenv("QUEV_UPDATE_KEYS", key.text.c_str(), 1);
    // The program closes itself right after starting a detached child whose reaper thread is
    // still running; the leak checker's own tracer can crash on that exit, which is no finding
    // of ours. The address and undefined-behaviour checks stay on.
    const char* asan = ::getenv("ASAN_OPTIONS");
    quev::common::ScopedEnv noLeakCheck("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
    auto c = quev::common::Spawn({(folder() / "dorvane").string(), "-ref", SampleMachineOf(quev::mkref::Size::Small),
                                  "-update", svc.Base() + "/release", "-link", "off", "-lang", "en", "-exitafter",
                                  "120s"});
    if (!c) ADD_FAILURE() << c.error().Message();
    return c ? std::move(*c) : quev::common::Child();
  }

  // Waits until the check and the download have happened and the package is in "updates".
  void WaitForDownload(const std::string& platform, const std::string& file, const std::string& pkg) {
    const std::string latest = "/release/v1/apps/quev-teach/" + platform + "/latest?versionCode=116";
    const fs::path target = folder() / "updates" / file;
    bool asked = false, fetched = false;
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
      for (const auto& r : svc.Seen()) {
        asked = asked || r.target == latest;
        fetched = fetched || r.target.ends_with("/releases/117/download");
      }
      if (asked && fetched && fs::exists(target) && Read(target) == pkg) break;
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(asked) << latest;
    EXPECT_TRUE(fetched);
    EXPECT_EQ(Read(target), pkg);
  }

  // The dialog, 470 x 260 at a 16 px font, centred on the 1600 x 1000 window: waits for its
  // caption and returns where the layout puts "Install and restart" (left of "Later").
  std::pair<int, int> WaitForDialog() {
    quev::ui::ThemeColors pal;
    {
      quev::ui::HeadlessContext ctx;
      quev::ui::ApplyTheme("light");
      pal = quev::ui::themePalette;
    }
    const float sc = 16.0f / 13.0f, w = 470 * sc, h = 260 * sc;
    const float x0 = 800 - w / 2, y0 = 500 - h / 2;
    bool shown = false;
    for (auto end = std::chrono::steady_clock::now() + 20s; !shown && std::chrono::steady_clock::now() < end;) {
      auto s = quev::ui::testing::ReadXwd(quev::ui::testing::TestDisplay::ScreenFile());
      // The caption's gradient starts at the caption colour on its left.
      shown = s && near(s->At(int(x0 + 6), int(y0 + 10)), rgbOf(pal.caption)) &&
              !near(s->At(int(x0 - 6), int(y0 + 10)), rgbOf(pal.caption));
      if (!shown) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(shown) << "the centred update dialog";
    const float laterLeft = x0 + w - 16 * sc - 80 * sc;
    return {int(laterLeft - 8 * sc - 20), int(y0 + h - 32 * sc + 10)};
  }

  // Start, download and dialog, then a click on "Install and restart"; how the program ended
  // within 2 s of the click (killed then: TimedOut); none when there is no pointer to click.
  std::optional<quev::common::ExitStatus> Install(const std::string& platform, const std::string& file,
                                                  const std::string& pkg) {
    auto c = Start(platform, file, pkg);
    WaitForDownload(platform, file, pkg);
    const auto [x, y] = WaitForDialog();
    if (!pointer->Ready()) {
      ADD_FAILURE() << "no XTEST pointer";
      ::kill(c.Pid(), SIGTERM);
      (void)c.Wait();
      return std::nullopt;
    }
    pointer->Click(x, y);
    auto st = c.Wait(2s + 450ms);  // the click's own 300 ms, then 2 s
    EXPECT_TRUE(st) << st.error().Message();
    return st ? std::optional(*st) : std::nullopt;
  }

  quev::common::TempDir dir{"quev-update-e2e"};
  ut::TestKey key;
  ut::Service svc;
  std::optional<FakePointer> pointer;
};

std::string Stub() { return Read(QUEV_INSTALL_STUB_EXE); }

// Waits until the file exists, at most 20 s.
bool WaitFile(const fs::path& p) {
  for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST_F(UpdateEndToEnd, PortableFolderSwapsAndStartsTheNewTeachProgram) {
  std::ofstream(folder() / "portable.txt") << "";
  std::ofstream(folder() / "keep.txt") << "kept";
  const std::string pkg = Zip(dir.path() / "p.zip", {{"dorvane", Stub(), S_IFREG | 0755}, {"notes.txt", "0.1.17"}});
  const auto st = Install("linux-x64-portable", "quev-teach-117.zip", pkg);
  ASSERT_TRUE(st);
  EXPECT_FALSE(st->TimedOut);
  EXPECT_EQ(st->Code, 0);
  EXPECT_TRUE(WaitFile(folder() / "started.txt")) << "the new teach program started";
  EXPECT_EQ(Read(folder() / "started.txt"), folder().string() + "\n" + (folder() / "dorvane").string() + "\n");
  EXPECT_EQ(Read(folder() / "dorvane"), Stub());
  EXPECT_EQ(Read(folder() / "notes.txt"), "0.1.17");
  EXPECT_EQ(Read(folder() / "keep.txt"), "kept");
  EXPECT_FALSE(fs::exists(folder() / "updates" / "staged"));
}

TEST_F(UpdateEndToEnd, InstalledCopyHandsTheInstallerOver) {
  const auto st = Install("linux-x64", "Setup.run", Stub());
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Code, 0);
  const fs::path updates = folder() / "updates";
  EXPECT_TRUE(WaitFile(updates / "started.txt"));
  EXPECT_EQ(Read(updates / "started.txt"), updates.string() + "\n" + (updates / "Setup.run").string() +
                                               "\n-silent\n-dir\n" + updates.string() + "\n-launch\n");
}

TEST_F(UpdateEndToEnd, CollidingPackageLeavesTheFolderAndKeepsRunning) {
  std::ofstream(folder() / "portable.txt") << "";
  fs::create_directories(folder() / "data");
  std::ofstream(folder() / "data" / "held.txt") << "held";
  const std::string before = Read(folder() / "dorvane");
  const std::string pkg = Zip(dir.path() / "p.zip", {{"dorvane", Stub(), S_IFREG | 0755}, {"data", "a file"}});
  const auto st = Install("linux-x64-portable", "quev-teach-117.zip", pkg);
  ASSERT_TRUE(st);
  EXPECT_TRUE(st->TimedOut) << "the program keeps running";
  EXPECT_EQ(Read(folder() / "dorvane"), before);
  EXPECT_EQ(Read(folder() / "data" / "held.txt"), "held");
  EXPECT_FALSE(fs::exists(folder() / "started.txt"));
}

}  // namespace
