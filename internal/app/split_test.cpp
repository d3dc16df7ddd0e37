// Side-by-side peer over a fake system: command line, hints, tiling arithmetic and the wait.
#include "app/split.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/profile_texts.hpp"
#include "app/text.hpp"

namespace quev::app {
namespace {

constexpr ui::XWindowID kOwn = 11, kPeer = 77;
constexpr pid_t kPeerPid = 4242;
constexpr int64_t kStart = 1'700'000'000'000;

// Records what the peer code asks of the system; time passes only by its sleeps.
struct Fake {
  std::optional<common::Error> pathError, spawnError;
  std::optional<int64_t> peerShowsAfterMS;  // none: the peer never shows a window
  std::optional<ui::WindowRect> area = ui::WindowRect{0, 0, 1920, 1040};

  int64_t now = kStart;
  std::vector<std::vector<std::string>> spawned;
  std::vector<int64_t> looks;  // ms after the start
  std::vector<std::pair<ui::XWindowID, ui::WindowRect>> placed;
  int backgroundTasks = 0;
  PeerSystem sys;

  Fake() {
    sys.programPath = [this]() -> common::Result<std::string> {
      if (pathError) return common::Fail(*pathError);
      return std::string("/opt/quev/vistrel");
    };
    sys.spawn = [this](const std::vector<std::string>& argv) -> common::Result<pid_t> {
      spawned.push_back(argv);
      if (spawnError) return common::Fail(*spawnError);
      return kPeerPid;
    };
    sys.background = [this](std::function<void()> task) {
      ++backgroundTasks;
      task();
    };
    sys.windowOfProcess = [this](pid_t pid) -> std::optional<ui::XWindowID> {
      looks.push_back(now - kStart);
      if (pid == kPeerPid && peerShowsAfterMS && now - kStart >= *peerShowsAfterMS) return kPeer;
      return std::nullopt;
    };
    sys.workAreaOf = [this](ui::XWindowID w) -> std::optional<ui::WindowRect> {
      if (w != kOwn) return std::nullopt;  // the own window's area, never the peer's
      return area;
    };
    sys.place = [this](ui::XWindowID w, const ui::WindowRect& r) { placed.emplace_back(w, r); };
    sys.uptimeMS = [this] { return now; };
    sys.sleep = [this](std::chrono::milliseconds d) { now += d.count(); };
  }
};

class Split : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTexts();
    MergeProfileTexts();
    SetLang("en");
  }
  void TearDown() override { ResetTexts(); }
};

void ExpectRect(const ui::WindowRect& got, const ui::WindowRect& want) {
  EXPECT_EQ(got.X, want.X);
  EXPECT_EQ(got.Y, want.Y);
  EXPECT_EQ(got.W, want.W);
  EXPECT_EQ(got.H, want.H);
}

TEST_F(Split, StartsTheOtherProfileWithThePeerArgumentsAndTheForwardedOnes) {
  struct Case {
    std::string own, hint;
    std::vector<std::string> argv;
  } cases[] = {
      {"studio", "Opened the other window (Teaching); both are placed side by side.",
       {"/opt/quev/vistrel", "-profile", "teach", "-split-peer"}},
      {"teach", "Opened the other window (Camera studio); both are placed side by side.",
       {"/opt/quev/vistrel", "-profile", "studio", "-split-peer"}},
  };
  for (const auto& c : cases) {
    Fake f;
    f.peerShowsAfterMS = 0;
    EXPECT_EQ(splitWithPeerHint(f.sys, false, c.own, kOwn), c.hint);
    ASSERT_EQ(f.spawned.size(), 1u);
    EXPECT_EQ(f.spawned[0], c.argv);
    // Forwarded options follow as arguments of their own, spaces and all.
    const std::vector<std::string> fwd = {"-ref", "/data/a b; rm -rf x", "-lang", "en"};
    std::vector<std::string> want = c.argv;
    want.insert(want.end(), fwd.begin(), fwd.end());
    f.spawned.clear();
    f.placed.clear();
    f.backgroundTasks = 0;
    splitWithPeerHint(f.sys, false, c.own, kOwn, fwd);
    ASSERT_EQ(f.spawned.size(), 1u);
    EXPECT_EQ(f.spawned[0], want);
    EXPECT_EQ(f.backgroundTasks, 1);
    EXPECT_EQ(f.placed.size(), 2u) << "the tiler ran";
  }
  EXPECT_EQ(peerProfile("studio"), "teach");
  EXPECT_EQ(peerProfile("teach"), "studio");
}

TEST_F(Split, FailuresBecomeTheHintAndStartNothingFurther) {
  struct Case {
    const char* name;
    bool selftest;
    std::optional<common::Error> pathError, spawnError;
    std::string hint;
    size_t spawns;
  } cases[] = {
      {"self-test", true, {}, {}, "The self-test does not open a second window.", 0},
      {"own path", false, common::Error("cannot read /proc/self/exe"), {},
       "Cannot open the other window: cannot read /proc/self/exe", 0},
      {"start", false, {}, common::ErrnoError(ENOENT),
       "Cannot open the other window: starting /opt/quev/vistrel: no such file or directory", 1},
  };
  for (const auto& c : cases) {
    Fake f;
    f.pathError = c.pathError;
    f.spawnError = c.spawnError;
    EXPECT_EQ(splitWithPeerHint(f.sys, c.selftest, "studio", kOwn), c.hint) << c.name;
    EXPECT_EQ(f.spawned.size(), c.spawns) << c.name;
    EXPECT_EQ(f.backgroundTasks, 0) << c.name;
    EXPECT_TRUE(f.looks.empty()) << c.name;
  }
  // The start error keeps its cause.
  Fake f;
  f.spawnError = common::ErrnoError(ENOENT);
  auto st = spawnPeer(f.sys, "teach", kOwn);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Is(common::ErrNotExist));
}

TEST_F(Split, HalvesOfTheWorkArea) {
  struct Case {
    ui::WindowRect area, own, peer;
  } cases[] = {
      {{0, 0, 1920, 1040}, {0, 0, 960, 1040}, {960, 0, 960, 1040}},
      {{0, 0, 1915, 1040}, {0, 0, 957, 1040}, {957, 0, 958, 1040}},
      {{100, 50, 1600, 900}, {100, 50, 800, 900}, {900, 50, 800, 900}},
  };
  for (const auto& c : cases) {
    Fake f;
    f.area = c.area;
    tileWindows(f.sys, kOwn, kPeer);
    ASSERT_EQ(f.placed.size(), 2u);
    EXPECT_EQ(f.placed[0].first, kOwn);
    ExpectRect(f.placed[0].second, c.own);
    EXPECT_EQ(f.placed[1].first, kPeer);
    ExpectRect(f.placed[1].second, c.peer);
  }
  Fake unknown;
  unknown.area.reset();
  tileWindows(unknown.sys, kOwn, kPeer);
  EXPECT_TRUE(unknown.placed.empty()) << "no work area, no tiling";
}

TEST_F(Split, WaitsEightSecondsForThePeerWindow) {
  std::vector<int64_t> every200;
  for (int64_t t = 0; t < 8000; t += 200) every200.push_back(t);
  struct Case {
    const char* name;
    ui::XWindowID own;
    std::optional<int64_t> showsAfter;
    size_t looks, placed;
  } cases[] = {
      {"shows at once", kOwn, 0, 1, 2},
      {"shows after 5 s", kOwn, 5000, 26, 2},
      {"shows at the last look", kOwn, 7800, 40, 2},
      {"shows too late", kOwn, 8000, 40, 0},
      {"never shows", kOwn, std::nullopt, 40, 0},
      {"no own window", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Fake f;
    f.peerShowsAfterMS = c.showsAfter;
    tileWithPeer(f.sys, c.own, kPeerPid);
    ASSERT_EQ(f.looks.size(), c.looks) << c.name;
    for (size_t i = 0; i < f.looks.size(); ++i) EXPECT_EQ(f.looks[i], every200[i]) << c.name << " look " << i;
    EXPECT_EQ(f.placed.size(), c.placed) << c.name;
  }
  // Without an own window the hint still reports the start; nothing is tiled.
  Fake f;
  f.peerShowsAfterMS = 0;
  EXPECT_EQ(splitWithPeerHint(f.sys, false, "studio", 0),
            "Opened the other window (Teaching); both are placed side by side.");
  EXPECT_TRUE(f.placed.empty());
}

TEST_F(Split, HintsExistInEveryLanguage) {
  for (const char* lang : {"zh", "en", "ko"}) {
    SetLang(lang);
    for (const char* key : {"profile.teach", "profile.studio", "profile.split", "profile.split.hint",
                            "profile.pick.title", "profile.pick.text", "profile.pick.remember"}) {
      EXPECT_NE(T(key), key) << lang << " " << key;
    }
    EXPECT_EQ(T("profile.split.failed", "msg", "X").find("{msg}"), std::string::npos) << lang;
    EXPECT_NE(T("profile.split.failed", "msg", "X").find('X'), std::string::npos) << lang;
    EXPECT_NE(T("profile.split.started", "profile", "P").find('P'), std::string::npos) << lang;
    EXPECT_NE(T("profile.split.selftest"), "profile.split.selftest") << lang;
  }
}

}  // namespace
}  // namespace quev::app
