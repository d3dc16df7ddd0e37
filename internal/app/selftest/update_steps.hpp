// The update-check step: a signed release served on a loopback port, found, downloaded and
// verified by the program's own update client and update state.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/selftest.hpp"
#include "common/error.hpp"
#include "updater/keys.hpp"
#include "updater/manifest.hpp"
#include "version/version.hpp"

namespace httplib {
class Server;
}

namespace quev::app::selftest {

inline constexpr std::string_view kSelftestFile = "quev-teach-selftest.bin";
inline constexpr int64_t kSelftestPackageBytes = 98'304;
inline constexpr std::string_view kSelftestNotes =
    "selftest release: the update dialog, the download and the checksum, without a network";

// The test package: byte i is (7i + i/251) mod 256.
const std::string& selftestPackage();

// A release service on 127.0.0.1 at a free port with the latest and download routes of one
// release. Fields are fixed before Start; the counters are read from any thread.
class releaseService {
 public:
  releaseService();
  ~releaseService();
  releaseService(const releaseService&) = delete;
  releaseService& operator=(const releaseService&) = delete;

  // Starts answering on its own threads.
  common::Status Start();
  // Ends every thread of the service; later calls do nothing.
  void Stop();
  // "http://127.0.0.1:P".
  std::string Base() const;

  std::string stem;  // "/release/v1/apps/<app>/<platform>"
  updater::Manifest manifest;
  std::string package;
  int latestStatus = 200;  // tests: another status without a body
  // What was asked; shared so that tests can read it after the service ended.
  struct counts {
    std::atomic<int> latest{0};
    std::atomic<int> download{0};
    std::atomic<int> ranged{0};  // download requests that asked for a range
  };
  std::shared_ptr<counts> seen = std::make_shared<counts>();

 private:
  std::unique_ptr<httplib::Server> srv_;
  std::string latestBody_;
  int port_ = 0;
  std::thread thread_;
};

// What the enter action leaves for the check.
struct updateSelftestRun {
  std::unique_ptr<releaseService> svc;
  std::optional<updater::Update> want;
  std::optional<common::Error> err;
};

// Tests change the service before it starts.
using releaseTamper = std::function<void(releaseService&)>;

// Makes the key pair, the signed release and its service, and points the update state at it;
// downloads go to dlDir.
updateSelftestRun updateSelftestInstall(App& a, const version::Record& build, const std::string& dlDir,
                                        const releaseTamper& tamper = {});
// Judges the update state against the expected release: the metrics, or the error.
common::Result<nlohmann::json> updateSelftestCheck(App& a, const updater::Update& want);
// Standard base64 with padding.
std::string keyBase64(const updater::PublicKey& key);

std::vector<selftestStep> updateSteps(Selftest& st);
// The step for a given build, with the service changed by tamper (tests).
selftestStep updateStepFor(Selftest& st, version::Record build, releaseTamper tamper = {});

}  // namespace quev::app::selftest
