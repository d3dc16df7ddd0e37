// The update check at start-up: the override order, the reasons it is off, and when checks start.
#include "app/update_state.hpp"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <atomic>

#include "app/app_fixture_test.hpp"

namespace quev::app {
namespace {

using Clock = updateState::Clock;

constexpr version::Record kRelease{"0.1.16", "116"};

struct Counting : updateClient {
  mutable std::atomic<int> checks{0};
  mutable int64_t seen = -1;
  common::Error answer{updater::ErrNoUpdate};
  common::Result<updater::Update> Check(const common::Context&, int64_t current) const override {
    ++checks;
    seen = current;
    return common::Fail(answer);
  }
  common::Status Download(const common::Context&, const updater::Update&, const std::filesystem::path&,
                          const updater::Progress&) const override {
    return common::Fail(answer);
  }
};

class UpdateSetup : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ::unsetenv("QUEV_UPDATE_URL");
  }
  void TearDown() override {
    ::unsetenv("QUEV_UPDATE_URL");
    setUpdateClientMaker({});
    AppTest::TearDown();
  }
};

TEST_F(UpdateSetup, OverrideOrderAndReasonsForBeingOff) {
  const struct {
    const char* env;  // nullptr: unset
    const char* flag;
    version::Record build;
    bool refuse;  // the client cannot be made
    const char* wantWhy;  // empty: on
    const char* wantBase;
  } cases[] = {
      {nullptr, "-", kRelease, false, "update.off.flag", "-"},
      {nullptr, "off", kRelease, false, "update.off.flag", "off"},
      {nullptr, "none", kRelease, false, "update.off.flag", "none"},
      {"off", "", kRelease, false, "update.off.flag", "off"},
      {"", "", kRelease, false, "", ""},
      {"off", "https://u.example/release", kRelease, false, "", "https://u.example/release"},
      {"https://env.example/release", "", kRelease, false, "", "https://env.example/release"},
      {"https://env.example/release", "none", kRelease, false, "update.off.flag", "none"},
      {nullptr, "", {"0.1.16", "0"}, false, "update.off.dev", ""},
      {nullptr, "", {"dev", "116"}, false, "update.off.dev", ""},
      {nullptr, "", {"", "116"}, false, "update.off.dev", ""},
      {nullptr, "off", {"dev", "0"}, false, "update.off.flag", "off"},
      {nullptr, "Off", kRelease, true, "update.off.config", "Off"},
  };
  for (const auto& c : cases) {
    if (c.env != nullptr) {
      ::setenv("QUEV_UPDATE_URL", c.env, 1);
    } else {
      ::unsetenv("QUEV_UPDATE_URL");
    }
    std::string madeFor = "(not made)";
    setUpdateClientMaker([&](const updater::Config& cfg) -> common::Result<std::shared_ptr<const updateClient>> {
      madeFor = cfg.BaseURL;
      if (c.refuse) return common::Fail(common::Error("updater: bad base URL \"Off\" (need http:// or https://)"));
      return std::make_shared<const Counting>();
    });
    App& a = MakeSample();
    const auto before = Clock::now();
    a.setupUpdate(c.flag, c.build, {"", "", false});
    const auto after = Clock::now();
    const updateState& u = a.update;
    const std::string label = std::string(c.env ? c.env : "(unset)") + " / " + c.flag;
    EXPECT_EQ(u.cfg.BaseURL, c.wantBase) << label;
    EXPECT_EQ(u.cfg.App, "quev-teach") << label;
    EXPECT_EQ(u.offWhy, c.wantWhy) << label;
    EXPECT_EQ(u.off, *c.wantWhy != '\0') << label;
    EXPECT_EQ(bool(u.client), *c.wantWhy == '\0') << label;
    if (std::string_view(c.wantWhy) == "update.off.config") {
      EXPECT_EQ(u.lastErr, "updater: bad base URL \"Off\" (need http:// or https://)");
      EXPECT_EQ(madeFor, "Off");
    } else {
      EXPECT_EQ(u.lastErr, "") << label;
    }
    if (u.client) {
      EXPECT_GE(u.nextCheck, before + kFirstUpdateCheck) << label;
      EXPECT_LE(u.nextCheck, after + kFirstUpdateCheck) << label;
    } else {
      EXPECT_EQ(u.nextCheck, Clock::time_point{}) << label;
      a.tickUpdate();
      a.openUpdateDialog();
      EXPECT_FALSE(a.Jobs.Busy(kUpdateCheckJob)) << label;
    }
  }
}

TEST_F(UpdateSetup, DueCheckStartsOnceWhileItRuns) {
  auto client = std::make_shared<Counting>();
  setUpdateClientMaker([&](const updater::Config&) -> common::Result<std::shared_ptr<const updateClient>> {
    return client;
  });
  App& a = MakeSample();
  a.setupUpdate("https://u.example/release", kRelease);
  a.tickUpdate();
  EXPECT_EQ(client->checks, 0) << "not due for 20 s";

  a.update.nextCheck = Clock::now() - std::chrono::milliseconds(1);
  a.tickUpdate();
  EXPECT_EQ(client->checks, 1);
  EXPECT_EQ(client->seen, 116);
  EXPECT_TRUE(a.update.checking);
  EXPECT_TRUE(a.Jobs.Busy(kUpdateCheckJob));
  a.tickUpdate();
  a.openUpdateDialog();
  EXPECT_EQ(client->checks, 1) << "no second check while one runs";
  EXPECT_TRUE(a.update.open);

  const auto polled = Clock::now();
  EXPECT_EQ(Poll(), std::vector<std::string>{"update-check"});
  EXPECT_FALSE(a.update.checking);
  EXPECT_GE(a.update.lastCheck, polled);
  EXPECT_GE(a.update.nextCheck, polled + kUpdateRecheck) << "no update: again in six hours";
  a.tickUpdate();
  EXPECT_EQ(client->checks, 1);

  // Opening the dialog without an offer checks at once; a failed check retries sooner.
  client->answer = common::Error("updater: cannot reach https://u.example/release: timeout");
  a.update.open = false;
  a.openUpdateDialog();
  EXPECT_EQ(client->checks, 2);
  EXPECT_TRUE(a.update.open);
  Poll();
  EXPECT_EQ(a.update.lastErr, "updater: cannot reach https://u.example/release: timeout");
  EXPECT_LT(a.update.nextCheck, Clock::now() + kUpdateRecheck);
  EXPECT_GE(a.update.nextCheck, a.update.lastCheck + kUpdateRetry);
}

TEST_F(UpdateSetup, OfflineClientNeedsNoNetwork) {
  setUpdateClientMaker(offlineUpdateClientMaker());
  App& a = MakeSample();
  a.setupUpdate("https://u.example/release", kRelease);
  ASSERT_TRUE(a.update.client);
  a.update.nextCheck = Clock::now();
  a.tickUpdate();
  Poll();
  EXPECT_EQ(a.update.lastErr, "");
  EXPECT_FALSE(a.update.offer);
  EXPECT_NE(a.update.lastCheck, Clock::time_point{});
}

}  // namespace
}  // namespace quev::app
