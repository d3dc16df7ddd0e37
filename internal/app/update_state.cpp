// Preparing the update check at start-up, starting it when it falls due, and the status line.
#include "app/update_state.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/text.hpp"

namespace quev::app {
namespace {

class offlineClient final : public updateClient {
 public:
  common::Result<updater::Update> Check(const common::Context&, int64_t) const override {
    return common::Fail(updater::ErrNoUpdate);
  }
  common::Status Download(const common::Context&, const updater::Update&, const std::filesystem::path&,
                          const updater::Progress&) const override {
    return common::Fail(common::Error("updater: no release service in this run"));
  }
};

// The signed release client of the updater.
class releaseClient final : public updateClient {
 public:
  explicit releaseClient(updater::Client c) : c_(std::move(c)) {}
  common::Result<updater::Update> Check(const common::Context& ctx, int64_t current) const override {
    return c_.Check(ctx, current);
  }
  common::Status Download(const common::Context& ctx, const updater::Update& u, const std::filesystem::path& dst,
                          const updater::Progress& progress) const override {
    return c_.Download(ctx, u, dst, progress);
  }

 private:
  updater::Client c_;
};

updateClientMaker& maker() {
  static updateClientMaker m;
  return m;
}

common::Result<std::shared_ptr<const updateClient>> makeClient(const updater::Config& cfg) {
  if (maker()) return maker()(cfg);
  auto c = updater::New(cfg);
  if (!c) return common::Fail(c.error());
  return releaseUpdateClient(std::move(*c));
}

std::string envOr(const char* name) {
  const char* v = ::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

}  // namespace

void setUpdateClientMaker(updateClientMaker make) { maker() = std::move(make); }

std::shared_ptr<const updateClient> releaseUpdateClient(updater::Client c) {
  return std::make_shared<const releaseClient>(std::move(c));
}

void resetUpdateState(updateState& u) {
  u.cfg = {};
  u.client.reset();
  u.off = false;
  u.offWhy.clear();
  u.lastErr.clear();
  u.checking = false;
  u.nextCheck = {};
  u.lastCheck = {};
  u.offer.reset();
  u.ignoredFor = 0;
  u.downloading = false;
  u.dlDone.store(0);
  u.dlTotal.store(0);
  u.installerAt.clear();
  u.portable = false;
  u.ready = false;
  u.dlErr.clear();
  u.dlDir.clear();
  u.open = false;
  u.closeReq = false;
  u.installing = false;
  u.readyRelease.reset();
  u.closeAt = {};
}

updateClientMaker offlineUpdateClientMaker() {
  return [](const updater::Config&) -> common::Result<std::shared_ptr<const updateClient>> {
    return std::make_shared<const offlineClient>();
  };
}

std::vector<std::string> splitUpdateKeys(std::string_view text) {
  std::vector<std::string> keys;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find_first_of(", \t\n", i);
    const std::string_view piece = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (!piece.empty()) keys.emplace_back(piece);
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  return keys;
}

void App::setupUpdate(std::string_view flag, const version::Record& build, const updateBuild& settings) {
  updateState& u = update;
  u.cfg.BaseURL = std::string(settings.defaultURL);
  u.cfg.App = std::string(kUpdateApp);
  u.cfg.Platform = std::string(kInstalledPlatform);
  u.cfg.Channel = std::string(kUpdateChannel);
  if (!settings.pinnedKey.empty()) u.cfg.Keys.emplace_back(settings.pinnedKey);
  // The check stays bounded by its own shorter limit; a download may take the job's whole time.
  u.cfg.HTTP = updater::HttpClient(u.downloadLimit);
  u.current = build.Code();
  u.installed = build.String();
  if (std::string env = envOr("QUEV_UPDATE_URL"); !env.empty()) u.cfg.BaseURL = env;
  if (!flag.empty()) u.cfg.BaseURL = std::string(flag);  // the option wins over the variable
  // Keys from the environment would let anyone who sets it sign releases: test builds only.
  if (settings.testKeys)
    for (std::string& k : splitUpdateKeys(envOr("QUEV_UPDATE_KEYS"))) u.cfg.Keys.push_back(std::move(k));
  const std::string& base = u.cfg.BaseURL;
  if (base == "-" || base == "off" || base == "none") {
    u.off = true;
    u.offWhy = "update.off.flag";
    return;
  }
  if (!build.Known()) {
    u.off = true;
    u.offWhy = "update.off.dev";
    return;
  }
  u.portable = updateIsPortable();
  if (u.portable) u.cfg.Platform = std::string(kPortablePlatform);
  auto client = makeClient(u.cfg);
  if (!client) {
    u.off = true;
    u.offWhy = "update.off.config";
    u.lastErr = client.error().Message();
    return;
  }
  u.client = std::move(*client);
  u.nextCheck = u.now() + kFirstUpdateCheck;
}

void App::tickUpdate() {
  updateState& u = update;
  if (u.installing) {
    // The window layer is the UI thread's: the close after a hand-off is asked for from here.
    if (u.closeAt != updateState::Clock::time_point{} && u.now() >= u.closeAt) {
      u.closeAt = {};
      if (be) be->RequestClose();
    }
    return;
  }
  if (!u.client || u.checking || u.nextCheck == updateState::Clock::time_point{}) return;
  if (u.now() >= u.nextCheck) startUpdateCheck(false);
}

void App::startUpdateCheck(bool openIfBusy) {
  updateState& u = update;
  if (!u.client || u.checking || u.installing) {
    if (openIfBusy) u.open = true;
    return;
  }
  u.checking = true;
  u.lastErr.clear();
  Jobs.Run(std::string(kUpdateCheckJob),
           [this, client = u.client, current = u.current, limit = u.checkLimit]() -> ApplyStep {
             auto got = client->Check(common::Context::WithTimeout(limit), current);
             return [this, got = std::move(got)] {
               updateState& s = update;
               const auto now = s.now();
               s.checking = false;
               s.lastCheck = now;
               if (got) {
                 s.offer = *got;
                 s.nextCheck = now + kUpdateRecheck;
                 if (got->VersionCode != s.ignoredFor) {
                   s.open = true;
                   startUpdateDownload();
                 }
               } else if (got.error().Is(updater::ErrNoUpdate)) {
                 s.offer.reset();
                 s.nextCheck = now + kUpdateRecheck;
               } else {
                 s.lastErr = got.error().Message();
                 s.nextCheck = now + kUpdateRetry;
               }
             };
           });
}

void App::openUpdateDialog() {
  update.open = true;
  if (update.client && !update.offer && !update.checking) startUpdateCheck(true);
}

std::string App::updateSummary() const {
  const updateState& u = update;
  if (u.off) return T(u.offWhy);
  if (u.checking) return T("update.checking");
  if (u.ready && u.shown()) return T("update.ready", "version", u.shown()->VersionName);
  if (u.downloading) return T("update.downloading", "pct", updateDownloadPct(u));
  if (u.offer) return T("update.available", "version", u.offer->VersionName);
  if (!u.lastErr.empty()) return T("update.err.check", "msg", u.lastErr);
  if (u.lastCheck != updateState::Clock::time_point{}) return T("update.uptodate");
  return T("update.idle", "version", u.installed.empty() ? version::Current().String() : u.installed);
}

double updateDownloadFraction(const updateState& u) {
  const double total = double(std::max<int64_t>(u.dlTotal.load(), 1));
  return std::clamp(double(u.dlDone.load()) / total, 0.0, 1.0);
}

int updateDownloadPct(const updateState& u) { return int(std::floor(100.0 * updateDownloadFraction(u))); }

}  // namespace quev::app
