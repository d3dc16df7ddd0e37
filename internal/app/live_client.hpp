// The teach side's reconnecting live-link client and the snapshot the pages read of it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/error.hpp"
#include "link/client.hpp"
#include "link/records.hpp"

namespace quev::app {

inline constexpr std::chrono::seconds kLiveDialTimeout{2};
inline constexpr std::chrono::seconds kLiveRedial{2};

// What the client looks like right now. The client is shared, so a fetch in flight outlives a
// reconnect; the scene is shared too and replaced only when a new one arrived.
struct liveState {
  bool connected = false;
  std::shared_ptr<link::Client> client;
  link::Hello peer;
  std::shared_ptr<const link::Scene> scene;
  bool hasScene = false;
  std::optional<common::Error> err;
};

// Dials addr every kLiveRedial until the studio answers, and again after losing it.
class liveClient {
 public:
  liveClient(std::string addr, std::string app);
  ~liveClient() { Close(); }
  liveClient(const liveClient&) = delete;
  liveClient& operator=(const liveClient&) = delete;

  const std::string& Addr() const { return addr_; }
  // Safe from any thread.
  liveState State() const;
  // Stops dialling, closes the connection and waits for the loop; later calls do nothing.
  void Close();

 private:
  void run();

  const std::string addr_, app_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::shared_ptr<link::Client> cl_;
  std::optional<common::Error> lastErr_;
  // The newest scene of cl_, taken when its update signal fired.
  mutable std::shared_ptr<const link::Scene> scene_;
  std::thread loop_;
};

// Starts the dial loop and returns at once.
std::unique_ptr<liveClient> newLiveClient(const std::string& addr, const std::string& app);

// True when err only says the studio is not there yet: none, the end of the stream, a failed
// connect.
bool waitingOnly(const std::optional<common::Error>& err);

}  // namespace quev::app
