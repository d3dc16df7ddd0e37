// The teach side of the live link: one connection to the studio, its newest scene and frame fetches.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/context.hpp"
#include "common/error.hpp"
#include "link/frame_reply.hpp"
#include "link/records.hpp"
#include "link/signal.hpp"
#include "link/socket.hpp"
#include "link/wire.hpp"
#include "snap/image.hpp"

namespace quev::link {

namespace detail {
// Request ids count 1, 2, 3 ... and after 4,294,967,295 start again at 1, never 0.
inline uint32_t nextRequestID(uint32_t last) { return last == UINT32_MAX ? 1 : last + 1; }
}  // namespace detail

class Client {
 public:
  // Connects and completes the handshake, each within the time-out.
  static common::Result<std::unique_ptr<Client>> Dial(std::string_view addr, std::string_view app,
                                                      std::chrono::milliseconds timeout);
  // Closes the client and waits for its reader.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const Hello& Peer() const { return peer_; }
  // The newest pushed scene, none before the first.
  std::optional<link::Scene> Scene() const;
  // Signalled after each scene.
  Poke& Updates() { return updates_; }
  // Set when the client fails.
  const Event& Done() const { return done_; }
  // The first failure; none while the client works.
  std::optional<common::Error> Err() const;
  // Fails the client with ErrLinkClosed; later calls change nothing.
  void Close();
  // Asks for the frame of the revision (0 for the current one), channel and kind.
  common::Result<RemoteFrame> Frame(const common::Context& ctx, int64_t rev, std::string_view channel,
                                    std::string_view kind);

 private:
  struct Slot {
    std::optional<message> msg;
    bool closed = false;
  };

  Client(std::shared_ptr<Socket> sock, std::unique_ptr<BufferedReader> br, Hello peer)
      : sock_(std::move(sock)), br_(std::move(br)), peer_(std::move(peer)) {}
  void readLoop();
  void fail(const common::Error& reason);

  std::shared_ptr<Socket> sock_;
  std::unique_ptr<BufferedReader> br_;
  Hello peer_;
  std::mutex wmu_;

  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  std::optional<link::Scene> scene_;
  std::map<uint32_t, std::shared_ptr<Slot>> pending_;
  uint32_t next_ = 0;
  std::optional<common::Error> err_;

  Poke updates_;
  Event done_;
  std::thread reader_;
};

}  // namespace quev::link
