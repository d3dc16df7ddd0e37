// Preparing the update check at start-up and starting it when it falls due.
#include "app/update_state.hpp"

#include <stdlib.h>

#include "app/app.hpp"

namespace quev::app {
namespace {

class offlineClient final : public updateClient {
 public:
  common::Result<updater::Update> Check(const common::Context&, int64_t) const override {
    return common::Fail(updater::ErrNoUpdate);
  }
};

updateClientMaker& maker() {
  static updateClientMaker m;
  return m;
}

common::Result<std::shared_ptr<const updateClient>> makeClient(const updater::Config& cfg) {
  if (maker()) return maker()(cfg);
  return std::make_shared<const offlineClient>();
}

}  // namespace

void setUpdateClientMaker(updateClientMaker make) { maker() = std::move(make); }

void App::setupUpdate(std::string_view flag, const version::Record& build) {
  updateState& u = update;
  u.cfg.BaseURL = std::string(kUpdateBaseURL);
  u.cfg.App = std::string(kUpdateApp);
  u.cfg.Channel = std::string(kUpdateChannel);
  u.current = build.Code();
  if (const char* env = ::getenv("QUEV_UPDATE_URL"); env != nullptr && *env != '\0') u.cfg.BaseURL = env;
  if (!flag.empty()) u.cfg.BaseURL = std::string(flag);  // the option wins over the variable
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
  auto client = makeClient(u.cfg);
  if (!client) {
    u.off = true;
    u.offWhy = "update.off.config";
    u.lastErr = client.error().Message();
    return;
  }
  u.client = std::move(*client);
  u.nextCheck = updateState::Clock::now() + kFirstUpdateCheck;
}

void App::tickUpdate() {
  const updateState& u = update;
  if (u.installing || !u.client || u.checking || u.nextCheck == updateState::Clock::time_point{}) return;
  if (updateState::Clock::now() >= u.nextCheck) startUpdateCheck(false);
}

void App::startUpdateCheck(bool openIfBusy) {
  updateState& u = update;
  if (!u.client || u.checking) {
    if (openIfBusy) u.open = true;
    return;
  }
  u.checking = true;
  u.lastErr.clear();
  Jobs.Run(std::string(kUpdateCheckJob), [this, client = u.client, current = u.current]() -> ApplyStep {
    auto got = client->Check(common::Context::WithTimeout(kUpdateCheckLimit), current);
    return [this, got = std::move(got)] {
      updateState& s = update;
      const auto now = updateState::Clock::now();
      s.checking = false;
      s.lastCheck = now;
      if (got) {
        s.offer = *got;
        s.nextCheck = now + kUpdateRecheck;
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

void App::drawUpdateDialog() {}

}  // namespace quev::app
