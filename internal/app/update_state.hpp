// The update check as the shell holds it: settings, the client, the offer, its download and the
// hand-off of the downloaded package.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/update_install.hpp"
#include "common/context.hpp"
#include "common/error.hpp"
#include "updater/client.hpp"
#include "updater/manifest.hpp"

namespace quev::app {

inline constexpr std::string_view kUpdateApp = "quev-teach";  // both window programs
inline constexpr std::string_view kUpdateChannel = "stable";
inline constexpr std::string_view kUpdateCheckJob = "update-check";
inline constexpr std::string_view kUpdateDownloadJob = "update-download";
inline constexpr std::string_view kUpdatesDir = "updates";
inline constexpr std::chrono::seconds kFirstUpdateCheck{20};
inline constexpr std::chrono::seconds kUpdateCheckLimit{90};
inline constexpr std::chrono::minutes kUpdateDownloadLimit{30};
inline constexpr std::chrono::hours kUpdateRecheck{6};
inline constexpr std::chrono::minutes kUpdateRetry{20};
inline constexpr std::chrono::milliseconds kCloseAfterInstall{400};

// What the published build fixes: the service address, the pinned signing key (standard
// base64; empty: none, so updates stay off) and whether QUEV_UPDATE_KEYS may add keys.
struct updateBuild {
  std::string_view defaultURL;
  std::string_view pinnedKey;
  bool testKeys = false;
};
// The settings this program was built with.
updateBuild builtUpdateSettings();

// The client as the shell uses it; shared read-only with the jobs.
class updateClient {
 public:
  virtual ~updateClient() = default;
  // The newest release above current, or updater::ErrNoUpdate.
  virtual common::Result<updater::Update> Check(const common::Context& ctx, int64_t current) const = 0;
  // Stores the verified release's package at dst.
  virtual common::Status Download(const common::Context& ctx, const updater::Update& u,
                                  const std::filesystem::path& dst, const updater::Progress& progress) const = 0;
};

// Makes the client from the resolved settings; an error switches updates off for the run.
using updateClientMaker =
    std::function<common::Result<std::shared_ptr<const updateClient>>(const updater::Config& cfg)>;

// Start-up and tests: how clients are made. Empty: the real client of updater::New.
void setUpdateClientMaker(updateClientMaker make);
// The shell's client over a real update client, whatever maker start-up set.
std::shared_ptr<const updateClient> releaseUpdateClient(updater::Client c);
// For tests: a client without network that never finds an update.
updateClientMaker offlineUpdateClientMaker();

// The installer hand-off and the program folder as the state reaches them; tests replace them.
// An empty member stands for the real function of the same name.
struct updateHandOff {
  std::function<common::Result<std::filesystem::path>()> executableDir;
  std::function<bool()> isPortable;
  std::function<common::Status(const installPackage&)> launchInstaller;
  std::function<common::Status(const installPackage&)> portableInstall;
};
void setUpdateHandOff(updateHandOff h);
// isPortable through the hand-off.
bool updateIsPortable();

// App.update. UI thread only, except dlDone and dlTotal, which the download job stores.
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
  int64_t ignoredFor = 0;  // the release number the user skipped; 0: none
  bool downloading = false;
  std::atomic<int64_t> dlDone{0};
  std::atomic<int64_t> dlTotal{0};
  std::string installerAt;  // the downloaded and verified package
  bool portable = false;
  bool ready = false;
  std::string dlErr;  // the last failed download or install start
  // Where downloads go; empty: the "updates" folder beside the program.
  std::filesystem::path dlDir;
  bool open = false;      // open the dialog on the next frame
  bool closeReq = false;  // close the dialog on the next frame
  bool installing = false;

  // The release whose package installerAt holds: a later check may drop the offer, the
  // package stays installable.
  std::optional<updater::Update> readyRelease;
  int64_t current = 0;    // the installed release number
  std::string installed;  // the installed version as users read it
  Clock::time_point closeAt{};  // after a hand-off: when the window is asked to close
  // The jobs' limits; the download's is also the client's HTTP limit.
  std::chrono::milliseconds checkLimit{kUpdateCheckLimit};
  std::chrono::milliseconds downloadLimit{kUpdateDownloadLimit};
  // Tests set a clock of their own; empty: the steady clock.
  std::function<Clock::time_point()> clock;

  Clock::time_point now() const { return clock ? clock() : Clock::now(); }
  // The release the dialog and the summary name: the ready one, else the offer.
  const updater::Update* shown() const {
    if (ready && readyRelease) return &*readyRelease;
    return offer ? &*offer : nullptr;
  }
};

// Puts every field back to its zero value, keeping only what the build fixed (the installed
// release and the jobs' limits) and the clock.
void resetUpdateState(updateState& u);

// The download target of u: <File> in dlDir, or in "updates" in the folder of the running
// program when dlDir is empty.
common::Result<std::filesystem::path> updateDownloadPath(const updater::Update& u,
                                                         const std::filesystem::path& dlDir = {});

// The share of the package held, 0..1 (a total below 1 taken as 1), and its integer percentage.
double updateDownloadFraction(const updateState& u);
int updateDownloadPct(const updateState& u);

// QUEV_UPDATE_KEYS split at commas, blanks, tabs and line feeds; empty pieces dropped.
std::vector<std::string> splitUpdateKeys(std::string_view text);

// A byte count for people: "1023 B", "1.0 KiB", "96.0 KiB".
std::string humanBytes(int64_t n);

}  // namespace quev::app
