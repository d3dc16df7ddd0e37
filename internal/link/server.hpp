// The studio's live-link server: handshakes teach peers, pushes published scenes and renders frames.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "link/records.hpp"
#include "link/socket.hpp"
#include "link/tasks.hpp"
#include "snap/image.hpp"
#include "snap/meta.hpp"

namespace quev::link {

// Renders one channel image of one kind of the revision it was published with.
using RenderFunc = std::function<common::Result<snap::Frame>(const std::string& channel, const std::string& kind)>;

inline constexpr std::chrono::seconds kHandshakeTimeout{5};
inline constexpr int kRenderTokens = 2;
inline constexpr size_t kCacheFrames = 4;
// A connection's reader waits for one of its requests to end before it reads further.
inline constexpr int kRequestTasksPerConn = 8;
// Registered peers and connections in the handshake at once; one more is told "busy" and closed.
inline constexpr size_t kMaxPeers = 64;
inline constexpr size_t kMaxHandshakes = 16;
// A failed accept (out of descriptors or memory) is tried again after this pause.
inline constexpr std::chrono::milliseconds kAcceptPause{100};
// Error replies quote at most this many bytes of a name the peer sent.
inline constexpr size_t kQuoteBytes = 64;

class Server {
 public:
  // Listens on addr (an empty host means 127.0.0.1) and starts accepting; app is the hello's text.
  static common::Result<std::unique_ptr<Server>> Listen(std::string_view addr, std::string_view app);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::string& Addr() const { return ln_->Addr(); }
  // Makes a new revision current and returns the revision now current; a description that
  // cannot be encoded leaves everything as it was.
  int64_t Publish(RenderFunc render, const snap::Meta& meta);
  int64_t Rev() const;
  const std::string& Session() const { return hello_.Session; }
  std::vector<Hello> Peers() const;
  // Stops accepting, closes every connection and waits for every task, renders included.
  // Returns the listener's close result the first time, nothing later.
  common::Status Close();

 private:
  struct Conn;
  struct Cached {
    int64_t rev;
    std::string channel;
    std::string kind;
    std::shared_ptr<const snap::Frame> frame;
  };

  Server(std::unique_ptr<Listener> ln, Hello hello) : ln_(std::move(ln)), hello_(std::move(hello)) {}
  void acceptLoop();
  void serve(std::shared_ptr<Conn> c);
  void pushLoop(std::shared_ptr<Conn> c);
  void handleFrame(std::shared_ptr<Conn> c, uint32_t id, frameRequest req);
  void sendFrame(Conn& c, uint32_t id, int64_t rev, const frameRequest& req, const snap::Frame& f);
  // A failed write closes the connection; failed tells the caller.
  void writeError(Conn& c, uint32_t id, std::string_view code, std::string_view msg, bool* failed = nullptr);
  // Tells a connection that is not served why, and closes it.
  void refuse(Conn& c, std::string_view msg);
  void closeConn(Conn& c);
  bool takeToken(Conn& c);
  void giveToken();

  std::unique_ptr<Listener> ln_;
  Hello hello_;

  mutable std::mutex mu_;
  int64_t rev_ = 0;
  std::shared_ptr<const std::string> scene_;
  std::shared_ptr<const RenderFunc> render_;
  std::vector<Cached> cache_;
  std::set<std::shared_ptr<Conn>> conns_;
  std::set<std::shared_ptr<Conn>> handshaking_;  // accepted, not yet registered
  bool closed_ = false;
  std::condition_variable closedCv_;  // wakes the accept loop's pause

  std::mutex semMu_;
  std::condition_variable semCv_;
  int tokens_ = kRenderTokens;

  TaskGroup wg_;
};

}  // namespace quev::link
