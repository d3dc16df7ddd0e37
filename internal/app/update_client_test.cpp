// The update state with the real release client: the keys it trusts, the refusals that switch
// updates off, and a slow download that the download job's limit covers.
#include <gtest/gtest.h>

#include <thread>

#include "app/update_fixture_test.hpp"
#include "common/fsio.hpp"
#include "updater/test_service.hpp"

namespace quev::app {
namespace {

using namespace std::chrono_literals;
using testing::kRelease;
using updater::testing::TestKey;

class UpdateClientTest : public testing::UpdateTest {};

TEST_F(UpdateClientTest, KeysAndRefusals) {
  const TestKey pinned, extra;
  const std::string keys3 = extra.text + ", " + extra.text + ",," + extra.text;
  const struct {
    const char* name;
    bool testBuild;
    std::string pinnedKey;
    const char* envKeys;  // nullptr: unset
    const char* flag;
    size_t wantKeys;
    const char* wantWhy;  // empty: on
    const char* wantErr;
  } cases[] = {
      {"test build adds three", true, pinned.text, keys3.c_str(), "https://u.example/release", 4, "", ""},
      {"release build ignores them", false, pinned.text, keys3.c_str(), "https://u.example/release", 1, "", ""},
      {"no key pinned", false, "", keys3.c_str(), "https://u.example/release", 0, "update.off.config",
       "updater: no signing key pinned, refusing to run"},
      {"test build, keys only from the variable", true, "", extra.text.c_str(), "https://u.example/release", 1, "",
       ""},
      {"bad key in the variable", true, pinned.text, "k1", "https://u.example/release", 2, "update.off.config",
       nullptr},
      {"Off is no off word", true, pinned.text, nullptr, "Off", 1, "update.off.config",
       "updater: bad base URL \"Off\" (need http:// or https://)"},
  };
  for (const auto& c : cases) {
    if (c.envKeys) {
      ::setenv("QUEV_UPDATE_KEYS", c.envKeys, 1);
    } else {
      ::unsetenv("QUEV_UPDATE_KEYS");
    }
    setUpdateClientMaker({});
    App& a = MakeSample();
    a.setupUpdate(c.flag, kRelease, {"", c.pinnedKey, c.testBuild});
    const updateState& u = a.update;
    EXPECT_EQ(u.cfg.Keys.size(), c.wantKeys) << c.name;
    if (!c.pinnedKey.empty() && !u.cfg.Keys.empty()) { EXPECT_EQ(u.cfg.Keys[0], c.pinnedKey) << c.name; }
    EXPECT_EQ(u.offWhy, c.wantWhy) << c.name;
    EXPECT_EQ(bool(u.client), *c.wantWhy == '\0') << c.name;
    if (c.wantErr) { EXPECT_EQ(u.lastErr, c.wantErr) << c.name; }
    if (!c.wantErr) { EXPECT_TRUE(u.lastErr.starts_with("updater: ")) << c.name << ": " << u.lastErr; }
    ASSERT_TRUE(u.cfg.HTTP) << c.name;
    EXPECT_EQ(u.cfg.HTTP->Limit(), kUpdateDownloadLimit) << c.name;
  }
}

TEST(UpdateKeys, SplitAtCommasAndBlanks) {
  EXPECT_EQ(splitUpdateKeys("k1, k2,,k3"), (std::vector<std::string>{"k1", "k2", "k3"}));
  EXPECT_EQ(splitUpdateKeys("\tk1\nk2  "), (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(splitUpdateKeys("k1;k2"), (std::vector<std::string>{"k1;k2"}));
  EXPECT_TRUE(splitUpdateKeys(" ,\n").empty());
}

// A release 0.1.17 of the package, signed by key, served by svc; the package trickles out in
// `pieces` parts over `spread`.
void ServeRelease(updater::testing::Service& svc, const TestKey& key, const std::string& pkg, int pieces,
                  std::chrono::milliseconds spread) {
  updater::Manifest m = updater::testing::SampleManifest(key, pkg);
  m.VersionCode = 117;
  if (!updater::Sign(m, key.secret)) std::abort();
  const std::string body = updater::testing::ManifestJson(m);
  svc.server.Get("/release/v1/apps/quev-teach/linux-x64/latest",
                 [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
  svc.server.Get("/release/v1/apps/quev-teach/linux-x64/releases/117/download",
                 [pkg, pieces, spread](const httplib::Request&, httplib::Response& res) {
                   const size_t piece = pkg.size() / size_t(pieces) + 1;
                   res.status = 200;
                   res.set_chunked_content_provider(
                       "application/octet-stream", [pkg, piece, spread, pieces](size_t off, httplib::DataSink& sink) {
                         if (off >= pkg.size()) {
                           sink.done();
                           return true;
                         }
                         if (off > 0) std::this_thread::sleep_for(spread / pieces);
                         return sink.write(pkg.data() + off, std::min(piece, pkg.size() - off));
                       });
                 });
  svc.Start();
}

TEST_F(UpdateClientTest, SlowDownloadCompletesInOneJob) {
  const TestKey key;
  const std::string pkg = updater::testing::Package(40'000);
  updater::testing::Service svc;
  ServeRelease(svc, key, pkg, 8, 2000ms);
  setUpdateClientMaker({});
  App& a = MakeSample();
  SetLang("en");
  a.update.checkLimit = 1s;
  a.update.downloadLimit = 5s;
  a.setupUpdate(svc.Base() + "/release", kRelease, {"", key.text, false});
  ASSERT_TRUE(a.update.client) << a.update.lastErr;
  EXPECT_EQ(a.update.cfg.HTTP->Limit(), 5s) << "the client takes the download job's limit";
  a.update.nextCheck = {};
  a.startUpdateCheck(false);
  Poll();
  EXPECT_EQ(a.update.lastErr, "");
  EXPECT_EQ(a.update.dlErr, "");
  ASSERT_TRUE(a.update.ready);
  EXPECT_EQ(a.update.installerAt, (dir.path() / "updates" / "quev-teach-42.zip").string());
  EXPECT_EQ(*common::ReadFile(a.update.installerAt, 1 << 20), pkg);
  EXPECT_EQ(a.update.dlDone.load(), 40'000);
}

TEST_F(UpdateClientTest, UpdatesAsAFileFailsTheDownload) {
  const TestKey key;
  updater::testing::Service svc;
  ServeRelease(svc, key, updater::testing::Package(3000), 1, 0ms);
  std::ofstream(dir.path() / "updates") << "not a folder";
  setUpdateClientMaker({});
  App& a = MakeSample();
  a.setupUpdate(svc.Base() + "/release", kRelease, {"", key.text, false});
  a.startUpdateCheck(false);
  Poll();
  EXPECT_TRUE(a.update.offer);
  EXPECT_FALSE(a.update.ready);
  EXPECT_TRUE(a.update.dlErr.starts_with("updater: ")) << a.update.dlErr;
}

}  // namespace
}  // namespace quev::app
