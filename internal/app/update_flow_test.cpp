// The update state's course: when checks run, what an offer starts, the skipped release, the
// ready package and its hand-off, and the close that follows.
#include <gtest/gtest.h>

#include "app/update_fixture_test.hpp"
#include "ui/fake_backend.hpp"

namespace quev::app {
namespace {

using namespace std::chrono_literals;
using testing::Release;
using Clock = updateState::Clock;

class UpdateFlow : public testing::UpdateTest {};

TEST_F(UpdateFlow, FirstCheckTwentySecondsAfterStart) {
  App& a = Start();
  const auto started = now;
  now = started + 19999ms;
  a.tickUpdate();
  EXPECT_EQ(client->checks, 0);
  now = started + 20s;
  a.tickUpdate();
  EXPECT_EQ(client->checks, 1);
  EXPECT_EQ(a.updateSummary(), "Checking for updates...");
}

TEST_F(UpdateFlow, CheckOutcomesPlanTheNextCheck) {
  const common::Error unreachable("updater: cannot reach https://u.example/release: timeout");
  const struct {
    const char* name;
    bool offerFirst;  // an earlier check delivered 0.1.17
    common::Result<updater::Update> answer;
    std::chrono::minutes wantNext;
    bool wantOffer;
    const char* wantSummary;
  } cases[] = {
      {"404", false, common::Fail(updater::ErrNoUpdate), 6h, false, "This is the newest version."},
      {"unreachable", false, common::Fail(unreachable), 20min, false,
       "Checking for updates failed: updater: cannot reach https://u.example/release: timeout"},
      {"unreachable keeps the offer", true, common::Fail(unreachable), 20min, true, "Version 0.1.17 is available."},
      {"404 drops the offer", true, common::Fail(updater::ErrNoUpdate), 6h, false, "This is the newest version."},
  };
  for (const auto& c : cases) {
    App& a = Start();
    EXPECT_EQ(a.updateSummary(), "Installed version: 0.1.16 (116)") << c.name;
    client->answers = {};
    client->dlFail = "updater: offline";  // the offer stays an offer
    if (c.offerFirst) {
      client->answers.push_back(Release(117, "0.1.17"));
      NextCheck();
    }
    client->answers = {c.answer};
    NextCheck();
    EXPECT_EQ(a.update.nextCheck, now + c.wantNext) << c.name;
    EXPECT_EQ(a.update.lastCheck, now) << c.name;
    EXPECT_EQ(bool(a.update.offer), c.wantOffer) << c.name;
    EXPECT_EQ(a.updateSummary(), c.wantSummary) << c.name;
  }
}

TEST_F(UpdateFlow, OfferOpensTheDialogAndDownloadsBesideTheProgram) {
  App& a = Start();
  client->answers = {Release(117, "0.1.17")};
  client->half = 49'152;
  std::string midway;
  bool wasDownloading = false;
  client->during = [&] {
    midway = a.updateSummary();
    wasDownloading = a.update.downloading;
  };
  NextCheck();
  EXPECT_TRUE(a.update.open);
  EXPECT_TRUE(wasDownloading);
  EXPECT_EQ(midway, "Downloading the new version (50%).");
  const std::string target = (dir.path() / "updates" / "quev-teach-117.zip").string();
  EXPECT_EQ(client->downloads, std::vector<std::string>{target});
  EXPECT_FALSE(a.update.downloading);
  EXPECT_TRUE(a.update.ready);
  EXPECT_EQ(a.update.installerAt, target);
  EXPECT_EQ(a.hint, "Version 0.1.17 is ready to install.");

  // Ready, then a check that finds nothing: the package stays installable.
  client->answers = {common::Fail(updater::ErrNoUpdate)};
  NextCheck();
  EXPECT_FALSE(a.update.offer);
  EXPECT_EQ(a.updateSummary(), "Version 0.1.17 is ready to install.");
  a.requestInstall();
  EXPECT_EQ(hand.calls, std::vector<std::string>{"launch " + target + " 98304 " + std::string(64, 'a')});
  EXPECT_TRUE(a.update.installing);
}

TEST_F(UpdateFlow, SkippedReleaseNeitherOpensNorDownloads) {
  App& a = Start();
  client->dlFail = "updater: offline";
  client->answers = {Release(117, "0.1.17")};
  NextCheck();
  ASSERT_EQ(client->downloads.size(), 1u);
  EXPECT_EQ(a.update.dlErr, "updater: offline");
  a.update.open = false;
  a.updateButton("update-ignore");
  EXPECT_EQ(a.update.ignoredFor, 117);
  EXPECT_TRUE(a.update.closeReq);

  NextCheck();
  EXPECT_FALSE(a.update.open);
  EXPECT_EQ(client->downloads.size(), 1u);
  EXPECT_TRUE(a.update.offer) << "a skipped release is still the offer";

  client->answers = {Release(118, "0.1.18")};
  NextCheck();
  EXPECT_TRUE(a.update.open);
  EXPECT_EQ(client->downloads.size(), 2u);
}

TEST_F(UpdateFlow, NoSecondDownloadWhileOneIsReady) {
  App& a = Start();
  client->answers = {Release(117, "0.1.17")};
  NextCheck();
  ASSERT_TRUE(a.update.ready);
  client->answers = {Release(118, "0.1.18")};
  NextCheck();
  EXPECT_EQ(client->downloads.size(), 1u);
  EXPECT_TRUE(a.update.open) << "the dialog comes back with each offer";
  EXPECT_EQ(a.updateSummary(), "Version 0.1.17 is ready to install.");
}

TEST_F(UpdateFlow, DownloadFolderSettingTakesThePackage) {
  App& a = Start();
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  a.update.dlDir = elsewhere;
  client->answers = {Release(117, "0.1.17")};
  NextCheck();
  const std::string target = (elsewhere / "quev-teach-117.zip").string();
  EXPECT_EQ(client->downloads, std::vector<std::string>{target});
  EXPECT_EQ(a.update.installerAt, target);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "updates"));
}

TEST_F(UpdateFlow, DownloadTargetUnknownStartsNothing) {
  App& a = Start();
  setUpdateHandOff({[]() -> common::Result<std::filesystem::path> {
                      return common::Fail(common::Error("cannot find the running program file"));
                    },
                    {}, {}, {}});
  client->answers = {Release(117, "0.1.17")};
  NextCheck();
  EXPECT_TRUE(client->downloads.empty());
  EXPECT_FALSE(a.update.downloading);
  EXPECT_EQ(a.update.dlErr, "cannot find the running program file");
}

TEST_F(UpdateFlow, InstallHandOff) {
  const std::string mismatch = "the downloaded package no longer matches the release (size or sha256), removed";
  const struct {
    const char* name;
    bool portable;
    std::string fail;
    bool remove;
    const char* wantCall;
    bool wantReady, wantInstalling;
    std::string wantHint;
  } cases[] = {
      {"installer", false, "", false, "launch", true, true, "Starting the installer, this program will close..."},
      {"portable", true, "", false, "portable", true, true, "Starting the installer, this program will close..."},
      {"fails", false, "starting Setup.run: not a program this system can run", false, "launch", true, false,
       "Cannot start the installer: starting Setup.run: not a program this system can run"},
      {"package changed", true, mismatch, true, "portable", false, false, "Cannot start the installer: " + mismatch},
  };
  for (const auto& c : cases) {
    hand = {};
    hand.portable = c.portable;
    hand.fail = c.fail;
    hand.remove = c.remove;
    client->downloads.clear();
    App& a = Start();
    EXPECT_EQ(a.update.portable, c.portable) << c.name;
    EXPECT_EQ(a.update.cfg.Platform, c.portable ? "linux-x64-portable" : "linux-x64") << c.name;
    client->answers = {Release(117, "0.1.17")};
    NextCheck();
    ASSERT_TRUE(a.update.ready) << c.name;
    a.requestInstall();
    ASSERT_EQ(hand.calls.size(), 1u) << c.name;
    EXPECT_TRUE(hand.calls[0].starts_with(std::string(c.wantCall) + " ")) << c.name;
    EXPECT_EQ(a.hint, c.wantHint) << c.name;
    EXPECT_EQ(a.update.ready, c.wantReady) << c.name;
    EXPECT_EQ(a.update.installing, c.wantInstalling) << c.name;
    EXPECT_EQ(a.update.dlErr, c.fail) << c.name;
    if (!c.wantReady) {
      EXPECT_EQ(a.update.installerAt, "") << c.name;
      NextCheck();
      EXPECT_EQ(client->downloads.size(), 2u) << c.name << ": the next offer downloads afresh";
    }
  }
}

TEST_F(UpdateFlow, CloseFollowsTheHandOffAfter400ms) {
  App& a = Start();
  auto fake = std::make_unique<ui::FakeBackend>();
  ui::FakeBackend& win = *fake;
  a.be = std::move(fake);
  client->answers = {Release(117, "0.1.17")};
  NextCheck();
  a.requestInstall();
  ASSERT_TRUE(a.update.installing);
  const auto handed = now;
  now = handed + 399ms;
  a.tickUpdate();
  EXPECT_FALSE(win.CloseRequested());
  now = handed + 400ms;
  a.tickUpdate();
  EXPECT_TRUE(win.CloseRequested());

  // Nothing more starts while the program closes.
  const int checks = client->checks;
  now += 7h;
  a.tickUpdate();
  a.startUpdateCheck(false);
  a.requestInstall();
  EXPECT_EQ(client->checks, checks);
  EXPECT_EQ(hand.calls.size(), 1u);
}

TEST_F(UpdateFlow, SummaryNamesWhyUpdatesAreOff) {
  const struct {
    const char* flag;
    version::Record build;
    const char* want;
  } cases[] = {
      {"none", testing::kRelease, "Update checks are off (-update off)."},
      {"-", testing::kRelease, "Update checks are off (-update off)."},
      {"", {"dev", "116"}, "This is a development build (no version stamp), it does not update itself."},
      {"Off", testing::kRelease, "Update checks are unavailable: the configuration is wrong."},
  };
  for (const auto& c : cases) {
    setUpdateClientMaker({});
    App& a = MakeSample();
    SetLang("en");
    a.setupUpdate(c.flag, c.build, {"https://u.example/release", "", false});
    EXPECT_EQ(a.updateSummary(), c.want) << c.flag;
  }
  ::setenv("QUEV_UPDATE_URL", "off", 1);
  App& a = MakeSample();
  a.setupUpdate("", testing::kRelease, {"https://u.example/release", "", false});
  EXPECT_EQ(a.updateSummary(), "Update checks are off (-update off).");
}

TEST(UpdateProgress, PercentOfTheTotal) {
  const struct {
    int64_t done, total;
    int want;
  } cases[] = {{49'152, 98'304, 50}, {0, 0, 0}, {1, 0, 100}, {98'303, 98'304, 99}, {300, 200, 100}};
  for (const auto& c : cases) {
    updateState u;
    u.dlDone = c.done;
    u.dlTotal = c.total;
    EXPECT_EQ(updateDownloadPct(u), c.want) << c.done << " of " << c.total;
  }
}

}  // namespace
}  // namespace quev::app
