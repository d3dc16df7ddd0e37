// The update check as the shell holds it: settings, the client, and when the next check falls due.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/context.hpp"
#include "common/error.hpp"
#include "updater/client.hpp"
#include "updater/manifest.hpp"

namespace quev::app {

inline constexpr std::string_view kUpdateApp = "quev-teach";  // both window programs
inline constexpr std::string_view kUpdateChannel = "stable";
// The release service's address is a setting of the published build; none is built in here.
inline constexpr std::string_view kUpdateBaseURL = "";
inline constexpr std::string_view kUpdateCheckJob = "update-check";
inline constexpr std::chrono::seconds kFirstUpdateCheck{20};
inline constexpr std::chrono::seconds kUpdateCheckLimit{90};
inline constexpr std::chrono::hours kUpdateRecheck{6};
inline constexpr std::chrono::minutes kUpdateRetry{20};

// The client as the shell uses it; shared read-only with the check job.
class updateClient {
 public:
  virtual ~updateClient() = default;
  // The newest release above current, or updater::ErrNoUpdate.
  virtual common::Result<updater::Update> Check(const common::Context& ctx, int64_t current) const = 0;
};

// Makes the client from the resolved settings; an error switches updates off for the run.
using updateClientMaker =
    std::function<common::Result<std::shared_ptr<const updateClient>>(const updater::Config& cfg)>;

// Start-up and tests: how clients are made. Empty: a client without network that never finds
// an update.
void setUpdateClientMaker(updateClientMaker make);

// App.update. UI thread only; the check job sees only the client and the release number.
struct updateState {
  using Clock = std::chrono::steady_clock;

  updater::Config cfg;
  std::shared_ptr<const updateClient> client;  // none while updates are off
  bool off = false;
  std::string offWhy;   // text key: "update.off.flag", "update.off.dev" or "update.off.config"
  std::string lastErr;  // the last failed check, or the refused configuration
  bool checking = false;
  Clock::time_point nextCheck{};  // zero: none planned
  Clock::time_point lastCheck{};  // zero: never
  std::optional<updater::Update> offer;
  bool open = false;  // open the dialog on the next frame
  bool installing = false;
  int64_t current = 0;  // the installed release number
};

}  // namespace quev::app
