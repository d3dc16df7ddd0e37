// Both window programs' self-test walks on the tests' X server: they pass, write only into -out,
// ignore a person's input, and report the faults they meet with exit status 3.
#include <signal.h>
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
#include "common/sha256.hpp"
#include "common/temp_dir.hpp"
#include "golden/store.hpp"
#include "program_copy_test.hpp"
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
  Walk Run(const fs::path& exe, const std::string& machine, const fs::path& out, const char* password = kPassword) {
    Env env("HOME", dir.path() / "home"), tmp("TMPDIR", dir.path() / "tmp"),
        caps("QUEV_CAPTURES", dir.path() / "captures");
    Env pw(kAdminVar, password ? std::optional<fs::path>(password) : std::nullopt);
    auto c = quev::common::Spawn({exe.string(), "-ref", machine, "-selftest", "-out", out.string()}, true, true);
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

// The demo board's design and casual alignment checks that it cannot meet yet: its fiducials
// match the textureless design picture with an NCC of 0.95 and more, and the casual boxes lie on
// traces. Until the board changes these are the only failures a teach walk may report.
const std::vector<std::string> kBoardShortfalls = {"align-design: ", "align-casual: ", "align-casual-image: "};

void ExpectCleanOrBoardShortfalls(const Walk& w) {
  const auto errors = Errors(w.metrics);
  for (const std::string& e : errors)
    EXPECT_TRUE(std::any_of(kBoardShortfalls.begin(), kBoardShortfalls.end(),
                            [&e](const std::string& p) { return e.starts_with(p); }))
        << e;
  EXPECT_EQ(w.code, errors.empty() ? 0 : 3) << w.output.substr(0, 4000);
}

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

TEST_F(SelftestWalkTest, TeachWalkPassesUnderAPersonsInputAndWritesOnlyIntoOut) {
  const fs::path exe = AdminCopy(dir, QUEV_DORVANE_EXE, "dorvane", kPassword);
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
  const Walk w = Run(exe, WalkMachine(), out);
  done = true;
  person.join();

  if (kSanitized) return ExpectNoFinding(w);
  const nlohmann::json& m = w.metrics;
  ASSERT_TRUE(m.is_object()) << w.output.substr(0, 2000);
  ExpectCleanOrBoardShortfalls(w);
  std::cout << "teach walk totalSeconds " << m["totalSeconds"] << "\n";
  EXPECT_EQ(m["steps"].size(), 109u);
  ASSERT_EQ(m["screenshots"].size(), 52u);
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
}

TEST_F(SelftestWalkTest, StudioWalkPasses) {
  const fs::path exe = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", kPassword);
  const Walk w = Run(exe, WalkMachine(), dir.path() / "out");
  if (kSanitized) return ExpectNoFinding(w);
  ASSERT_EQ(w.code, 0) << w.output.substr(0, 4000);
  const nlohmann::json& m = w.metrics;
  std::cout << "studio walk totalSeconds " << m["totalSeconds"] << "\n";
  EXPECT_TRUE(m["errors"].is_null()) << m["errors"];
  EXPECT_EQ(m["steps"].size(), 34u);
  ExpectViewerMetrics(m["steps"]);
  ExpectStudioInteractMetrics(m["steps"]);
  EXPECT_EQ(m["screenshots"].size(), 13u);
  EXPECT_EQ(m["steps"]["studio-login"]["pages"], 2);
  EXPECT_TRUE(EmptyDir(dir.path() / "home"));
  EXPECT_TRUE(EmptyDir(dir.path() / "captures"));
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
  Walk w = Run(teach, cut.path().string(), dir.path() / "out");
  EXPECT_EQ(w.code, 3) << w.output.substr(0, 2000);
  ASSERT_EQ(Errors(w.metrics).size(), 1u) << w.output.substr(0, 2000);
  EXPECT_FALSE(w.metrics["steps"].contains("load"));

  // No password variable, and a missing -out, in the studio's walk.
  const fs::path studio = AdminCopy(dir, QUEV_VISTREL_EXE, "vistrel", kPassword);
  w = Run(studio, WalkMachine(), dir.path() / "missing", nullptr);
  EXPECT_EQ(w.code, 3);
  const auto errors = Errors(w.metrics);
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "studio-login: studio-login: no administrator password for the self-test "
                      "(QUEV_SELFTEST_ADMIN_PASSWORD)"),
            errors.end());
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& e) { return e.starts_with("native-"); }),
            13);
  const std::string file = (dir.path() / "missing" / "native-metrics.json").string();
  EXPECT_NE(w.output.find("selftest: cannot write " + file + ": "), std::string::npos) << w.output.substr(0, 2000);
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));

  // --- A file where the golden board folder goes: the save and then the load fail, nothing else.
  const fs::path blocked = dir.path() / "blocked";
  fs::create_directories(blocked);
  { std::ofstream(blocked / "golden-board") << "not a folder"; }
  w = Run(teach, WalkMachine(), blocked);
  EXPECT_EQ(w.code, 3) << w.output.substr(0, 2000);
  auto blockedErrors = Errors(w.metrics);
  std::erase_if(blockedErrors, [](const std::string& e) {
    return std::any_of(kBoardShortfalls.begin(), kBoardShortfalls.end(),
                       [&e](const std::string& p) { return e.starts_with(p); });
  });
  EXPECT_EQ(blockedErrors, (std::vector<std::string>{
                               "golden-save: golden-save: the board is not confirmed after Save",
                               "golden-load: golden-load: the loaded mask differs from the saved one"}));
  EXPECT_TRUE(fs::is_regular_file(blocked / "golden-board"));
}

}  // namespace
