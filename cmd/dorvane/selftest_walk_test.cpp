// Both window programs' self-test walks on the tests' X server: they pass, write only into -out,
// ignore a person's input, and report the faults they meet with exit status 3.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/fsio.hpp"
#include "common/png.hpp"
#include "common/process.hpp"
#include "common/scoped_env.hpp"
#include "common/sha256.hpp"
#include "common/temp_dir.hpp"
#include "link/server.hpp"
#include "golden/store.hpp"
#include "program_copy_test.hpp"
#include "snap/scenario_xml.hpp"
#include "sample_machine_test.hpp"
#include "ui/testhelper/test_display.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "walk-secret";

#ifdef QUEV_SANITIZED
// Sanitized programs are slow: the walk runs on the small sample and only must end cleanly.
constexpr bool kSanitized = true;
const std::string& WalkMachine() { return SampleMachineOf(quev::mkref::Size::Small); }
#else
constexpr bool kSanitized = false;
const std::string& WalkMachine() { return SampleMachineOf(quev::mkref::Size::Demo); }
#endif

// Every file below root with the digest of its contents.
std::map<std::string, std::string> Digests(const fs::path& root) {
  std::map<std::string, std::string> d;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    auto data = quev::common::ReadFile(e.path(), uint64_t(1) << 31);
    d[fs::relative(e.path(), root).string()] = data ? quev::common::Sha256Hex(*data) : "unreadable";
  }
  return d;
}

bool EmptyDir(const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }

struct Walk {
  int code = -99;
  std::string output;  // standard output and error together
  nlohmann::json metrics;  // parsed from the output
};

class SelftestWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = quev::ui::testing::TestDisplay::Get();
    if (!d) GTEST_SKIP() << d.error().Message();
    for (const char* sub : {"home", "tmp", "captures", "out"}) fs::create_directories(dir.path() / sub);
  }

  // Runs the program's walk with a fresh HOME, TMPDIR and capture folder; password empty: unset.
  Walk Run(const fs::path& exe, const std::string& machine, const fs::path& out, const char* password = kPassword,
           const std::vector<std::string>& extra = {}) {
    Env env("HOME", dir.path() / "home"), tmp("TMPDIR", dir.path() / "tmp"),
        caps("QUEV_CAPTURES", dir.path() / "captures");
    Env pw(kAdminVar, password ? std::optional<fs::path>(password) : std::nullopt);
    std::vector<std::string> args = {exe.string(), "-ref", machine, "-selftest", "-out", out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto c = quev::common::Spawn(args, true, true);
    Walk w;
    if (!c) {
      ADD_FAILURE() << c.error().Message();
      return w;
    }
    auto st = c->Wait(std::chrono::minutes(6));
    w.code = st ? st->Code : -99;
    w.output = c->Output();
    const size_t at = w.output.find("\n{\n") != std::string::npos ? w.output.find("\n{\n") + 1
                                                                   : (w.output.starts_with("{\n") ? 0 : std::string::npos);
    if (at != std::string::npos) w.metrics = nlohmann::json::parse(w.output.substr(at), nullptr, false);
    return w;
  }

  // Sets a variable for one walk; the test process's own value comes back afterwards.
  struct Env {
    Env(const char* name, std::optional<fs::path> value) : name_(name) {
      if (const char* v = ::getenv(name)) old_ = v;
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    ~Env() {
      if (old_) {
        ::setenv(name_, old_->c_str(), 1);
      } else {
        ::unsetenv(name_);
      }
    }
    const char* name_;
    std::optional<std::string> old_;
  };
  static constexpr const char* kAdminVar = "QUEV_SELFTEST_ADMIN_PASSWORD";

  quev::common::TempDir dir{"quev-walk"};
};

// Under the sanitizers a walk may run out of time (status 3), but it must report no finding.
void ExpectNoFinding(const Walk& w) {
  EXPECT_TRUE(w.code == 0 || w.code == 3) << w.output.substr(0, 4000);
  EXPECT_EQ(w.output.find("Sanitizer"), std::string::npos) << w.output.substr(0, 4000);
  EXPECT_EQ(w.output.find("runtime error"), std::string::npos) << w.output.substr(0, 4000);
}

std::vector<std::string> Errors(const nlohmann::json& m) {
  return m["errors"].is_null() ? std::vector<std::string>{} : m["errors"].get<std::vector<std::string>>();
}

// --- The linked walk and the update-check step: a studio to follow, the downloaded package.

// A free loopback address: nothing listens there once this returns.
std::string FreeLinkAddr() {
  auto probe = quev::link::Server::Listen("127.0.0.1:0", "probe");
  if (!probe) return "127.0.0.1:1";
  std::string addr = (*probe)->Addr();
  (void)(*probe)->Close();
  return addr;
}

bool Accepts(const std::string& addr) {
  const size_t colon = addr.rfind(':');
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(std::stoi(addr.substr(colon + 1))));
  ::inet_pton(AF_INET, addr.substr(0, colon).c_str(), &sa.sin_addr);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

// A running studio in a folder of its own, logged in with the password it reads from its
// standard input; ended by its process id.
class RunningStudio {
 public:
  RunningStudio(const std::string& machine, const std::string& addr) {
    exe_ = AdminCopy(dir_, QUEV_VISTREL_EXE, "vistrel", kPassword);
    for (const char* sub : {"home", "tmp", "captures"}) fs::create_directories(dir_.path() / sub);
    quev::common::ScopedEnv home("HOME", (dir_.path() / "home").string()), tmp("TMPDIR", (dir_.path() / "tmp").string()),
        caps("QUEV_CAPTURES", (dir_.path() / "captures").string());
    auto c = quev::common::SpawnWithInput({exe_.string(), "-ref", machine, "-link", addr, "-login", "admin:-",
                                           "-update", "off"},
                                          std::string(kPassword) + "\n");
    if (!c) {
      ADD_FAILURE() << c.error().Message();
      return;
    }
    child_ = std::move(*c);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Accepts(addr) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    up_ = Accepts(addr);
  }
  ~RunningStudio() {
    if (child_.Pid() <= 0) return;
    ::kill(child_.Pid(), SIGTERM);
    (void)child_.Wait(std::chrono::seconds(60));
  }
  bool Up() const { return up_; }

 private:
  quev::common::TempDir dir_{"quev-studio"};
  fs::path exe_;
  quev::common::Child child_;
  bool up_ = false;
};

// What both walks' "update-check" reports, with the summary in the walk's language at that step.
void ExpectUpdateCheck(const nlohmann::json& steps, const fs::path& out, const std::string& summary) {
  const auto& u = steps["update-check"];
  EXPECT_EQ(u["pass"], true) << u;
  EXPECT_EQ(u["version"], "0.1.16-selftest");
  EXPECT_EQ(u["versionCode"], 117);
  EXPECT_EQ(u["bytes"], 98304);
  EXPECT_EQ(u["verified"], true);
  EXPECT_EQ(u["summary"], summary);
  auto pkg = quev::common::ReadFile(out / "updates" / "quev-teach-selftest.bin", uint64_t(1) << 20);
  ASSERT_TRUE(pkg);
  ASSERT_EQ(pkg->size(), 98304u);
  for (size_t i = 0; i < pkg->size(); ++i)
    ASSERT_EQ(uint8_t((*pkg)[i]), uint8_t((7 * i + i / 251) % 256)) << "byte " << i;
}

struct timespec MTime(const fs::path& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  return st.st_mtim;
}

// --- End of the linked-walk block.

// --- The golden board, user-mask and focus steps of a clean teach walk.
void ExpectGoldenSteps(const nlohmann::json& m, const fs::path& out, const fs::path& captures) {
  const auto& s = m["steps"];
  const auto num = [&](const char* step, const char* key) { return s[step][key].get<int64_t>(); };
  EXPECT_GT(num("golden-attach", "metalPx"), 0);
  EXPECT_GT(num("golden-attach", "srPx"), 0);
  const std::string message = s["golden-attach"]["message"];
  EXPECT_TRUE(message == "golden.msg.auto" || message == "golden.msg.fallback") << message;
  EXPECT_GT(num("golden-padding", "bandPx"), 0);
  // Undo left the drawn mask of the range step; padding 0 inspects all of it.
  EXPECT_EQ(num("golden-padding-zero", "metalPx"), num("golden-undo", "count"));
  const fs::path board = out / "golden-board";
  EXPECT_EQ(s["golden-save"]["dir"], board.string());
  EXPECT_TRUE(fs::is_regular_file(board / "golden.json"));
  EXPECT_TRUE(fs::is_regular_file(board / "golden-metal.png"));
  auto stored = quev::golden::Load(board);
  ASSERT_TRUE(stored) << stored.error().Message();
  ASSERT_TRUE(stored->Metal);
  EXPECT_EQ(stored->Metal->Count(), num("golden-save", "count"));
  EXPECT_EQ(num("golden-save", "count"), num("golden-area", "count"));  // the mask it saved
  EXPECT_EQ(num("golden-e2e-good", "defects"), 0);
  EXPECT_EQ(num("golden-e2e-defects", "autoStrokes"), 10);
  EXPECT_GE(num("golden-e2e-defects", "detected"), 7);
  EXPECT_LE(num("golden-e2e-defects", "extra"), 6);
  EXPECT_EQ(num("defect-usermask-draw", "regions"), 1);
  EXPECT_EQ(num("defect-usermask-draw", "userSRPx"), 0);
  EXPECT_EQ(num("golden-user-sr-region", "regions"), 2);
  EXPECT_EQ(num("golden-user-clear", "userMetalPx"), 0);
  EXPECT_EQ(num("golden-user-clear", "userSRPx"), 0);
  EXPECT_LE(num("golden-user-sr-removes", "defects"), num("golden-user-sr-removes", "base") - 1);
  EXPECT_EQ(num("golden-user-restore", "defects"), num("golden-user-restore", "base"));
  EXPECT_EQ(s["defect-focus-metal"]["tint"], true);
  EXPECT_EQ(num("defect-focus-dark", "bright") + num("defect-focus-dark", "dark"), num("defect-focus-dark", "all"));
  EXPECT_EQ(num("defect-focus-reset", "target"), 0);

  // Their 16 shots each differ from the shot taken before them.
  const std::set<std::string> own = {
      "native-golden-dark-zh.png",          "native-golden-range-dark-zh.png",
      "native-golden-padding-dark-zh.png",  "native-golden-add-dark-zh.png",
      "native-golden-saved-dark-zh.png",    "native-golden-light-en.png",
      "native-golden-dark-ko.png",          "native-golden-inspect-dark-zh.png",
      "native-golden-good-dark-zh.png",     "native-golden-defects-dark-zh.png",
      "native-defect-usermask-dark-zh.png", "native-defect-usermask-result-dark-zh.png",
      "native-defect-focus-metal-dark-zh.png", "native-defect-focus-sr-dark-zh.png",
      "native-defect-focus-bright-dark-zh.png", "native-defect-focus-dark-dark-zh.png"};
  const auto& shots = m["screenshots"];
  size_t seen = 0;
  for (size_t i = 1; i < shots.size(); ++i) {
    const fs::path shot = shots[i].get<std::string>();
    if (!own.contains(shot.filename().string())) continue;
    ++seen;
    auto a = quev::common::ReadFile(shot, uint64_t(1) << 26);
    auto b = quev::common::ReadFile(shots[i - 1].get<std::string>(), uint64_t(1) << 26);
    ASSERT_TRUE(a && b) << shot;
    EXPECT_NE(*a, *b) << shot << " is the shot before it";
  }
  EXPECT_EQ(seen, own.size());
  // The model's capture folder never gets a board.
  for (const auto& e : fs::recursive_directory_iterator(captures)) EXPECT_NE(e.path().filename(), "golden") << e.path();
}

// --- The viewer, interaction and alignment bench steps' metrics.

// Exact under a person's input: the viewer takes the synthetic input alone.
void ExpectViewerMetrics(const nlohmann::json& s) {
  EXPECT_NEAR(s["interact-viewer"]["wheelZoomRatio"].get<double>(), 1.2, 1e-4);
  EXPECT_EQ(s["interact-viewer"]["frames"], 20);
  EXPECT_NEAR(s["interact-pan"]["panDx"].get<double>(), 80, 0.01);
  EXPECT_NEAR(s["interact-pan"]["panDy"].get<double>(), -40, 0.01);
  EXPECT_EQ(s["interact-pan"]["frames"], 23);
  EXPECT_NEAR(s["interact-shift-zoom-in"]["shiftZoomInRatio"].get<double>(), 1.5, 1e-4);
  EXPECT_NEAR(s["interact-shift-zoom-out"]["shiftZoomOutRatio"].get<double>(), 0.66667, 1e-4);
  EXPECT_EQ(s["interact-shift-zoom-out"]["frames"], 20);
}

void ExpectStudioInteractMetrics(const nlohmann::json& s) {
  const auto& m = s["interact-measure"];
  // 100 x 80 screen pixels at one zoom.
  EXPECT_NEAR(m["measureW"].get<double>() * 80, m["measureH"].get<double>() * 100, 0.02 * 100);
  EXPECT_GT(m["pixels"].get<int64_t>(), 0);
  EXPECT_GE(m["frames"].get<int>(), 24);
  EXPECT_EQ(s["interact-defect-polygon"]["polygonPoints"], 3);
  EXPECT_EQ(s["interact-defect-rect"]["pass"], true);
  EXPECT_EQ(s["interact-defect-ellipse"]["pass"], true);
}

void ExpectBenchMetrics(const nlohmann::json& s) {
  EXPECT_GT(s["interact-defect-probe"]["probePixels"].get<int64_t>(), 0);
  EXPECT_EQ(s["interact-align-roi"]["pass"], true);
  EXPECT_EQ(s["align-overlay"]["verdict"], "ok");
  EXPECT_EQ(s["align-slight"]["verdict"], "ok");
  EXPECT_EQ(s["align-slight"]["judgement"], "correct");
  const auto& al = s["align-aligned"];
  EXPECT_LT(al["greyDiffAfter"].get<double>() * 3, al["greyDiffBefore"].get<double>());
  EXPECT_GE(al["checkWindows"].get<int>(), 8);
  const double zoom = s["align-aligned-zoom"]["zoom"].get<double>();
  EXPECT_TRUE(zoom >= 3.9 && zoom <= 4.1) << zoom;
  EXPECT_EQ(s["align-border"]["pass"], true);
  EXPECT_EQ(s["align-offset"]["judgement"], "correct");
  EXPECT_EQ(s["align-lift"]["pass"], true);
  if (s["align-design"]["pass"] == true) {
    EXPECT_EQ(s["align-design"]["registered"], true);
    EXPECT_LT(s["align-design"]["meanNcc"].get<double>(), 0.95);
  }
  if (s["align-casual-image"]["pass"] == true) {
    EXPECT_EQ(s["align-casual-image"]["verdict"], "ok");
    EXPECT_GT(s["align-casual-image"]["meanNcc"].get<double>(), 0.95);
  }
}

// The bench scenario's shots each show something new.
void ExpectBenchShots(const nlohmann::json& m) {
  std::string before;
  for (const char* step : {"slight", "aligned", "aligned-zoom", "border", "offset", "lift", "design", "casual"}) {
    const std::string name = std::string("native-align-") + step + ".png";
    std::string path;
    for (const auto& shot : m["screenshots"])
      if (fs::path(shot.get<std::string>()).filename() == name) path = shot.get<std::string>();
    ASSERT_FALSE(path.empty()) << name;
    auto png = quev::common::ReadFile(path, uint64_t(1) << 26);
    ASSERT_TRUE(png) << name;
    EXPECT_NE(*png, before) << name << " equals the shot before it";
    before = std::move(*png);
  }
}

// --- The defect-page, palette, selection and product steps.

// Each named shot differs from the shot taken right before it.
void ExpectShotsChange(const nlohmann::json& m, const std::vector<std::string>& names) {
  const auto shots = m["screenshots"].get<std::vector<std::string>>();
  size_t seen = 0;
  for (size_t i = 1; i < shots.size(); ++i) {
    if (std::find(names.begin(), names.end(), fs::path(shots[i]).filename().string()) == names.end()) continue;
    ++seen;
    const auto now = quev::common::ReadFile(shots[i], uint64_t(1) << 26);
    const auto before = quev::common::ReadFile(shots[i - 1], uint64_t(1) << 26);
    ASSERT_TRUE(now && before) << shots[i];
    EXPECT_TRUE(*now != *before) << shots[i] << " equals the shot before it";
  }
  EXPECT_EQ(seen, names.size());
}

void ExpectDefectTeachMetrics(const nlohmann::json& m) {
  const auto& s = m["steps"];
  const auto i = [&](const char* step, const char* key) { return s[step][key].get<int64_t>(); };
  // Recorded only when at most 5 % of the enabled pixels are flagged.
  EXPECT_EQ(s["inspect-good"]["pass"], true);
  EXPECT_GE(i("inspect-good", "goodFlagged"), 0);
  const std::string range = s["inspect-good"]["metalRange"].get<std::string>();
  EXPECT_TRUE(range.starts_with("[") && range.ends_with("]") && range.find(',') != std::string::npos) << range;
  EXPECT_GT(i("inspect-overkill", "overkillDefects"), 1);
  EXPECT_EQ(i("inspect-size", "largeSizeDefects") + i("inspect-size", "filtered"), i("inspect-size", "smallSizeDefects"));
  EXPECT_EQ(i("inspect-miss", "flagged"), 0);
  EXPECT_GT(i("inspect-miss", "drawnDiffSum"), 0);
  EXPECT_GE(i("inspect-relearn", "hitDefects"), 1);
  EXPECT_EQ(s["palette-caps"]["profile"], "teach");
  EXPECT_EQ(s["palette-caps"]["align"], "pick,rect");
  EXPECT_GT(s["palette-focus"]["widthFocus"].get<double>() - s["palette-focus"]["widthBefore"].get<double>(), 600);
  EXPECT_EQ(i("defaults-detected", "autoStrokes"), 10);
  EXPECT_GE(i("defaults-detected", "detected"), 9);
  EXPECT_LE(i("edge-margin-on", "defectsWithMargin"), 20);
  EXPECT_GT(i("edge-margin-off", "defectsWithoutMargin"), 20);
  ExpectShotsChange(m, {"native-defect-params-dialog.png", "native-defect-inspect-overkill.png",
                        "native-defect-inspect-size.png", "native-defect-inspect-miss.png", "native-palette-caps.png",
                        "native-palette-focus.png", "native-defect-virtual.png", "native-defect-edge-off.png"});
}

void ExpectDefectStudioMetrics(const nlohmann::json& m) {
  const auto& s = m["steps"];
  const char* steps[] = {"defect-color-red", "defect-color-green", "defect-color-blue"};
  const char* sums[] = {"redSum", "greenSum", "blueSum"};
  for (int c = 0; c < 3; ++c) {
    for (int b = 0; b < 3; ++b) {
      const double v = s[steps[c]][sums[b]].get<double>();
      EXPECT_TRUE(b == c ? v > 0 : v == 0) << steps[c] << " " << sums[b] << " " << v;
    }
    EXPECT_GT(s[steps[c]]["whiteSum"].get<double>(), 0) << steps[c];
  }
  EXPECT_EQ(s["palette-caps"]["light"], "rect");
  EXPECT_EQ(s["palette-caps"]["defect"], "pick,rect,ellipse,polygon");
  EXPECT_EQ(s["select-pick"]["selected"], 1);
  EXPECT_EQ(s["select-ctrl"]["selected"], 2);
  EXPECT_EQ(s["select-rect"]["selected"], 1);
  EXPECT_EQ(s["select-edit"]["selectedBefore"], 1);
  EXPECT_EQ(s["select-edit"]["editedAfter"], 1);
  EXPECT_LT(s["product-off"]["srRmsDelta"].get<double>(), 1e-9);
  EXPECT_EQ(s["product-on"]["seed"], 1);
  EXPECT_GE(s["product-on"]["srRmsDelta"].get<double>(), 0.05);
  ExpectShotsChange(m, {"native-defect-color-red.png", "native-defect-color-green.png", "native-defect-color-blue.png",
                        "native-palette-caps.png", "native-palette-focus.png"});
}

// The errors of palette-focus's width check.
long PaletteFocusFaults(const std::vector<std::string>& errors) {
  return std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
    return e.starts_with("palette-focus: palette-focus: canvas width ") && e.find(", want > ") != std::string::npos;
  });
}

// --- End of the defect-page steps' helpers.

// --- The capture, background, tile, studio and manual-image steps.

// The camera program beside a program copy, as an installation has it.
void CameraBeside(const fs::path& exe) { fs::copy_file(QUEV_CAMERA_EXE, exe.parent_path() / "camera"); }

// No capture work folder is left in the output folder.
void ExpectNoWorkFolders(const fs::path& out) {
  for (const auto& e : fs::directory_iterator(out)) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.starts_with("quev-snap-") || name.starts_with("quev-studio-")) << name;
  }
}

void ExpectTeachImageSteps(const nlohmann::json& m, const fs::path& out) {
  const auto& s = m["steps"];
  EXPECT_EQ(s["snap-camera"]["equalToSimulation"], true);
  EXPECT_GE(s["snap-camera"]["detected"].get<int>(), 9);
  EXPECT_LE(s["snap-camera"]["extraDefects"].get<int>(), 6);
  EXPECT_EQ(fs::path(s["snap-camera"]["dir"].get<std::string>()).parent_path(), out);
  EXPECT_EQ(s["snap-stale"]["stale"], true);
  EXPECT_EQ(s["snap-load"]["strokes"], 10);
  EXPECT_EQ(s["snap-off"]["cleaned"], true);
  EXPECT_GT(s["tile-abs"]["tiles"].get<int>(), 0);
  EXPECT_GT(s["tile-size"]["filtered"].get<int>(), 0);
  EXPECT_GE(s["manual-load-inspect"]["hits"].get<int>(), 1);
  ExpectShotsChange(m, {"native-defect-snap.png", "native-defect-snap-stale.png", "native-defect-tile-abs.png",
                        "native-defect-tile-pct.png"});
  ExpectNoWorkFolders(out);

  // The hand-loaded image: 8-bit grey at the model's size, 255 over one 15 x 15 square.
  auto png = quev::common::ReadFile(out / "manual-image.png", uint64_t(1) << 26);
  ASSERT_TRUE(png);
  ASSERT_GT(png->size(), 26u);
  EXPECT_EQ((*png)[24], 8);
  EXPECT_EQ((*png)[25], 0);
  auto img = quev::common::DecodePngGray(*png);
  ASSERT_TRUE(img) << img.error().Message();
  EXPECT_EQ(img->Width, 2048);
  EXPECT_EQ(img->Height, 1536);
  int64_t x0 = img->Width, y0 = img->Height, x1 = -1, y1 = -1, lit = 0;
  for (int64_t y = 0; y < img->Height; ++y)
    for (int64_t x = 0; x < img->Width; ++x) {
      if (img->Data[static_cast<size_t>(y * img->Width + x)] != 255) continue;
      ++lit;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  EXPECT_EQ(x1 - x0 + 1, 15);
  EXPECT_EQ(y1 - y0 + 1, 15);
  EXPECT_EQ(lit, 15 * 15);
}

void ExpectStudioOutputSteps(const nlohmann::json& m, const fs::path& out) {
  const auto& s = m["steps"];
  EXPECT_EQ(s["studio-save"]["images"], 2);
  EXPECT_GT(s["studio-save"]["defects"].get<int>(), 0);
  EXPECT_EQ(s["studio-warp"]["warp"],
            "dx=40.0 dy=25.0 rot=1.50\u00b0 scale=1.010 shear=(0.000,0.000) tilt=(0.010,0.006) bend=6.0@1500");
  EXPECT_FALSE(s["studio-warp-reset"].contains("pass"));
  EXPECT_GT(s["studio-scenario"]["bytes"].get<int>(), 0);
  ExpectShotsChange(m, {"native-studio-save.png", "native-studio-warp.png", "native-studio-scenario.png"});
  ExpectNoWorkFolders(out);

  // The capture reads back with the camera program: red test and good, no green.
  auto info = quev::common::Spawn({QUEV_CAMERA_EXE, "-info", (out / "studio-capture").string()}, true, true);
  ASSERT_TRUE(info);
  auto st = info->Wait(std::chrono::minutes(1));
  ASSERT_TRUE(st && st->Code == 0) << info->Output();
  const std::string text = info->Output();
  EXPECT_NE(text.find("image: red test red.png 2048x1536"), std::string::npos) << text;
  EXPECT_NE(text.find("image: red good red-good.png 2048x1536"), std::string::npos) << text;
  EXPECT_EQ(text.find("image: green"), std::string::npos) << text;
  auto scen = quev::snap::ReadScenario(out / "studio-scenario" / "scenario.xml");
  ASSERT_TRUE(scen) << scen.error().Message();
  EXPECT_EQ(scen->Strokes.size(), s["studio-scenario"]["strokes"].get<size_t>());
}

// A camera program that fails: the studio's save says so, and the walk goes on to its end.
TEST_F(SelftestWalkTest, StudioWalkWithAFailingCamera) {
  if (kSanitized) GTEST_SKIP() << "the clean walks cover the sanitizers";
  const fs::path fake = dir.path() / "failing-camera";
  std::ofstream(fake) << "#!/bin/bash\necho broken >&2\nexit 1\n";
  fs::permissions(fake, fs::perms::owner_all);
  const fs::path exe = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", kPassword);
  Env camera("QUEV_CAMERA_EXE", fake);
  const Walk w = Run(exe, SampleMachineOf(quev::mkref::Size::Small), dir.path() / "out");
  EXPECT_EQ(w.code, 3) << w.output.substr(0, 2000);
  const auto errors = Errors(w.metrics);
  ASSERT_FALSE(errors.empty()) << w.output.substr(0, 2000);
  EXPECT_TRUE(errors[0].starts_with("studio-save: studio-save: studio.out.error camera: exit status 1")) << errors[0];
  EXPECT_TRUE(w.metrics["steps"].contains("studio-login"));
  ExpectNoWorkFolders(dir.path() / "out");
  EXPECT_TRUE(EmptyDir(dir.path() / "tmp"));
}

// --- The walks.

TEST_F(SelftestWalkTest, TeachWalkPassesUnderAPersonsInputAndWritesOnlyIntoOut) {
  const fs::path exe = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", kPassword);
  CameraBeside(exe);
  // Linked to a running studio, so that the walk ends with "live".
  const std::string addr = FreeLinkAddr();
  RunningStudio studio(WalkMachine(), addr);
  ASSERT_TRUE(studio.Up()) << "the studio does not accept connections on " << addr;
  const auto progBefore = Digests(dir.path());
  const auto refBefore = Digests(WalkMachine());

  // A person clicks the tabs and the viewer, turns the wheel and presses F11 and Esc.
  FakePointer pointer;
  std::atomic<bool> done{false};
  std::thread person([&] {
    if (!pointer.Ready()) return;
    const int spots[][2] = {{60, 110}, {200, 110}, {330, 110}, {800, 500}, {900, 600}};
    for (int i = 0; !done; ++i) {
      const auto& p = spots[i % 5];
      pointer.Click(p[0], p[1]);
      pointer.Wheel(i % 2 == 0);
      pointer.Key(i % 2 == 0 ? 0xffc8 : 0xff1b);
      std::this_thread::sleep_for(100ms);
    }
  });
  const fs::path out = dir.path() / "out";
  const Walk w = Run(exe, WalkMachine(), out, kPassword, {"-link", addr});
  done = true;
  person.join();

  if (kSanitized) return ExpectNoFinding(w);
  const nlohmann::json& m = w.metrics;
  ASSERT_TRUE(m.is_object()) << w.output.substr(0, 2000);
  EXPECT_EQ(Errors(w.metrics), std::vector<std::string>{});
  EXPECT_EQ(w.code, 0) << w.output.substr(0, 4000);
  std::cout << "teach walk totalSeconds " << m["totalSeconds"] << "\n";
  ExpectDefectTeachMetrics(m);
  EXPECT_EQ(m["steps"].size(), 110u);
  ASSERT_EQ(m["screenshots"].size(), 53u);
  for (const auto& shot : m["screenshots"]) {
    auto png = quev::common::ReadFile(shot.get<std::string>(), uint64_t(1) << 26);
    ASSERT_TRUE(png) << shot;
    // The header: 1600 x 1000, 8 bits, colour type 2 (RGB).
    ASSERT_GT(png->size(), 26u);
    auto be32 = [&](size_t o) {
      return (uint32_t(uint8_t((*png)[o])) << 24) | (uint32_t(uint8_t((*png)[o + 1])) << 16) |
             (uint32_t(uint8_t((*png)[o + 2])) << 8) | uint32_t(uint8_t((*png)[o + 3]));
    };
    EXPECT_EQ(be32(16), 1600u) << shot;
    EXPECT_EQ(be32(20), 1000u) << shot;
    EXPECT_EQ((*png)[25], 2) << shot;
    EXPECT_TRUE(fs::path(shot.get<std::string>()).is_absolute()) << shot;
  }
  EXPECT_EQ(m["model"], "FM1/PCB-A");
  EXPECT_EQ(m["image"], "2048x1536");
  EXPECT_EQ(m["machineRois"], 8);
  EXPECT_EQ(m["models"], 4);
  const auto& s = m["steps"];
  EXPECT_EQ(s["flow-attach"]["rois"], 8);
  EXPECT_LT(s["flow-confirm"]["alignedDiff"].get<double>(), s["flow-confirm"]["rawDiff"].get<double>());
  EXPECT_EQ(s["roles-operator"]["pages"], "op-align,golden,op-inspect");
  EXPECT_EQ(s["roles-login"]["pages"], "roi,align,golden,defect");
  EXPECT_EQ(s["roles-login"]["role"], "admin");
  EXPECT_EQ(s["profile-switch"]["teachPages"], 6);
  EXPECT_EQ(s["profile-switch"]["studioPages"], 2);
  EXPECT_EQ(s["profile-switch"]["keptGolden"], true);
  EXPECT_EQ(s["profile-switch"]["keptAlign"], true);
  // A bare step after one that started no work settles on its 20th frame.
  EXPECT_EQ(s["interact-shift-zoom-in"]["frames"], 20);
  ExpectViewerMetrics(s);
  ExpectBenchMetrics(s);
  ExpectBenchShots(m);
  // The linked walk's own steps: the update found and fetched, the studio followed.
  ExpectUpdateCheck(s, out, "新版本 0.1.16-selftest 已下载完成。");
  EXPECT_EQ(s["live"]["pass"], true) << s["live"];
  EXPECT_EQ(s["live"]["studio"], "quev-camera-studio 1");
  EXPECT_GE(s["live"]["revision"].get<int64_t>(), 1);
  EXPECT_GE(s["live"]["found"].get<int64_t>(), 1) << "the check passed: as many as the direct inspection";
  EXPECT_TRUE(fs::exists(out / "native-live.png"));

  // Only -out gained files; the program folder and the machine are as they were.
  EXPECT_TRUE(EmptyDir(dir.path() / "home"));
  EXPECT_TRUE(EmptyDir(dir.path() / "tmp"));
  EXPECT_TRUE(EmptyDir(dir.path() / "captures"));
  EXPECT_EQ(Digests(WalkMachine()), refBefore);
  auto progAfter = Digests(dir.path());
  std::erase_if(progAfter, [](const auto& e) { return e.first.starts_with("out/"); });
  EXPECT_EQ(progAfter, progBefore);
  EXPECT_TRUE(fs::exists(out / "native-metrics.json"));
  EXPECT_EQ(w.output.find(kPassword), std::string::npos);
  for (const auto& [name, digest] : Digests(out)) {
    auto data = quev::common::ReadFile(out / name, uint64_t(1) << 31);
    EXPECT_EQ(data->find(kPassword), std::string::npos) << name;
  }
  ExpectGoldenSteps(m, out, dir.path() / "captures");
  ExpectTeachImageSteps(m, out);
}

TEST_F(SelftestWalkTest, StudioWalkPasses) {
  const fs::path exe = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", kPassword);
  CameraBeside(exe);
  // An earlier run's partial file of wrong bytes: the service answers the range with the
  // whole package, and the download starts over.
  const fs::path updates = dir.path() / "out" / "updates";
  if (!kSanitized) {
    fs::create_directories(updates);
    std::ofstream(updates / "quev-teach-selftest.bin.part", std::ios::binary) << std::string(1000, 'w');
  }
  const Walk w = Run(exe, WalkMachine(), dir.path() / "out");
  if (kSanitized) return ExpectNoFinding(w);
  ASSERT_EQ(w.code, 0) << w.output.substr(0, 4000);
  const nlohmann::json& m = w.metrics;
  std::cout << "studio walk totalSeconds " << m["totalSeconds"] << "\n";
  EXPECT_TRUE(m["errors"].is_null()) << m["errors"];
  ExpectDefectStudioMetrics(m);
  EXPECT_EQ(m["steps"].size(), 34u);
  ExpectViewerMetrics(m["steps"]);
  ExpectStudioInteractMetrics(m["steps"]);
  EXPECT_EQ(m["screenshots"].size(), 13u);
  EXPECT_EQ(m["steps"]["studio-login"]["pages"], 2);
  EXPECT_TRUE(EmptyDir(dir.path() / "home"));
  EXPECT_TRUE(EmptyDir(dir.path() / "captures"));
  EXPECT_TRUE(EmptyDir(dir.path() / "tmp"));
  ExpectStudioOutputSteps(m, dir.path() / "out");

  // --- update-check: the English summary; a second run with the same -out transfers nothing.
  ExpectUpdateCheck(m["steps"], dir.path() / "out", "Version 0.1.16-selftest is ready to install.");
  EXPECT_FALSE(fs::exists(updates / "quev-teach-selftest.bin.part"));
  EXPECT_FALSE(fs::exists(dir.path() / "updates"));
  const auto before = MTime(updates / "quev-teach-selftest.bin");
  const Walk again = Run(exe, WalkMachine(), dir.path() / "out");
  ASSERT_EQ(again.code, 0) << again.output.substr(0, 4000);
  EXPECT_EQ(again.metrics["steps"]["update-check"]["pass"], true);
  const auto after = MTime(updates / "quev-teach-selftest.bin");
  EXPECT_EQ(after.tv_sec, before.tv_sec);
  EXPECT_EQ(after.tv_nsec, before.tv_nsec);
}

// --- The program faults of the linked walk and of update-check, in one walk of the small sample:
// nothing listens at the -link address, and the download folder is a file.
TEST_F(SelftestWalkTest, LinkedWalkWithoutStudioAndUpdatesFileEndWithStatus3) {
  if (kSanitized) GTEST_SKIP() << "the clean walks cover the sanitizers";
  const fs::path exe = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", kPassword);
  const fs::path out = dir.path() / "out";
  std::ofstream(out / "updates") << "not a folder";
  const std::string addr = FreeLinkAddr();
  const Walk w = Run(exe, SampleMachineOf(quev::mkref::Size::Small), out, kPassword, {"-link", addr});
  EXPECT_EQ(w.code, 3) << w.output.substr(0, 4000);
  const auto errors = Errors(w.metrics);
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "live: live: no camera studio followed on " + addr +
                          " (start vistrel with the same -link address)"),
            errors.end())
      << w.metrics["errors"];
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& e) { return e.starts_with("update-check: download failed: "); }),
            1)
      << w.metrics["errors"];
  EXPECT_EQ(w.metrics["steps"].size(), 110u);
}

// The faults that end the walk early or that the studio's short walk shows; the others are
// the driver's and the steps' own tests.
TEST_F(SelftestWalkTest, FaultsEndWithStatus3) {
  if (kSanitized) GTEST_SKIP() << "the clean walks cover the sanitizers";
  // The first model's median image cut to 10 bytes: its load error alone, no "load" entry.
  quev::common::TempDir cut("quev-walk-cut");
  fs::copy(SampleMachineOf(quev::mkref::Size::Small), cut.path(), fs::copy_options::recursive);
  fs::path median;
  for (const auto& e : fs::recursive_directory_iterator(cut.path() / "FM1"))
    if (e.is_regular_file() && e.path().string().find("PCB-A") != std::string::npos &&
        e.path().filename().string().starts_with("Median") && median.empty())
      median = e.path();
  ASSERT_FALSE(median.empty());
  fs::resize_file(median, 10);
  const fs::path teach = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", kPassword);
  CameraBeside(teach);
  Walk w = Run(teach, cut.path().string(), dir.path() / "out");
  EXPECT_EQ(w.code, 3) << w.output.substr(0, 2000);
  ASSERT_EQ(Errors(w.metrics).size(), 1u) << w.output.substr(0, 2000);
  EXPECT_FALSE(w.metrics["steps"].contains("load"));

  // No password variable, a missing -out and font size 10 in the studio's walk. The -out lies
  // below a plain file: the studio's save and scenario steps would otherwise make it, as their
  // writes make folders.
  const fs::path studio = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", kPassword);
  std::ofstream(dir.path() / "plain") << "x";
  const fs::path missing = dir.path() / "plain" / "missing";
  w = Run(studio, WalkMachine(), missing, nullptr, {"-fontsize", "10"});
  EXPECT_EQ(w.code, 3);
  const auto errors = Errors(w.metrics);
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "studio-login: studio-login: no administrator password for the self-test "
                      "(QUEV_SELFTEST_ADMIN_PASSWORD)"),
            errors.end());
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& e) { return e.starts_with("native-"); }),
            13);
  EXPECT_EQ(PaletteFocusFaults(errors), 1) << w.metrics["errors"];
  const std::string file = (missing / "native-metrics.json").string();
  EXPECT_NE(w.output.find("selftest: cannot write " + file + ": "), std::string::npos) << w.output.substr(0, 2000);
  EXPECT_FALSE(fs::exists(missing));

  // --- A file where the golden board folder goes: the save and then the load fail, nothing else.
  const fs::path blocked = dir.path() / "blocked";
  fs::create_directories(blocked);
  { std::ofstream(blocked / "golden-board") << "not a folder"; }
  w = Run(teach, WalkMachine(), blocked);
  EXPECT_EQ(w.code, 3) << w.output.substr(0, 2000);
  EXPECT_EQ(Errors(w.metrics), (std::vector<std::string>{
                               "golden-save: golden-save: the board is not confirmed after Save",
                               "golden-load: golden-load: the loaded mask differs from the saved one"}));
  EXPECT_TRUE(fs::is_regular_file(blocked / "golden-board"));
}

// --- The defect-page, palette, selection and product steps (continued).

// At font size 10 the hidden side columns are narrower than the 600 pixels palette-focus wants
// (the studio's walk at that size is among the faults above).
TEST_F(SelftestWalkTest, SmallFontFailsPaletteFocus) {
  if (kSanitized) GTEST_SKIP() << "the clean walks cover the sanitizers";
  const fs::path teach = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", kPassword);
  const Walk w = Run(teach, SampleMachineOf(quev::mkref::Size::Small), dir.path() / "out", kPassword, {"-fontsize", "10"});
  std::cout << "teach walk at font size 10, totalSeconds " << w.metrics["totalSeconds"] << "\n";
  EXPECT_EQ(w.code, 3) << w.output.substr(0, 2000);
  EXPECT_EQ(PaletteFocusFaults(Errors(w.metrics)), 1) << w.metrics["errors"];
}

}  // namespace
