// TCP sockets of the live link: connections, the listener, address parsing and dialling.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/context.hpp"
#include "common/error.hpp"
#include "link/wire.hpp"

namespace quev::link {

// A failure of the connect step itself (refused, unreachable, timed out, unknown host).
inline constexpr common::Sentinel ErrDial{"link: dial failed"};

// Accepted and dialled connections send keep-alive probes this often.
inline constexpr std::chrono::seconds kKeepAlive{15};
// Every message write gives up after this long, so a peer that stops reading holds no writer.
inline constexpr std::chrono::seconds kWriteTimeout{10};

namespace detail {
// The write time-out in force; tests shorten it.
inline std::atomic<int64_t> writeTimeoutMs{std::chrono::milliseconds(kWriteTimeout).count()};
}  // namespace detail

// One connection. The threads that use it share it; Shutdown wakes their blocked calls and the
// descriptor closes when the last of them lets go.
class Socket : public Source, public Sink {
 public:
  explicit Socket(int fd);
  ~Socket() override;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  common::Result<size_t> Read(uint8_t* p, size_t n) override;
  common::Status Write(std::span<const uint8_t> p) override;
  common::Status WriteMessage(std::span<const uint8_t> head, std::span<const uint8_t> body) override;
  // Writes head, then body, within the write time-out; the context's end (within 100 ms for a
  // stop) ends it too with the context's error. written counts the bytes that went out: a
  // message cut short leaves the connection unusable.
  common::Status WriteMessageFor(const common::Context& ctx, std::span<const uint8_t> head,
                                 std::span<const uint8_t> body, size_t* written = nullptr);
  // Ends both directions; later reads see the end of the stream and writes fail.
  void Shutdown();
  // Reads and writes fail with "i/o timeout" once the deadline has passed; none clears it.
  void SetDeadline(std::optional<std::chrono::steady_clock::time_point> at);
  // Keep-alive probes and no delay for small writes.
  void Tune();

 private:
  // Waits until the socket is ready for events or the deadline (nanoseconds on the steady clock,
  // 0 for none) passes; a stop that can come is looked at every 100 ms.
  common::Status Await(short events, const char* op, int64_t deadline, const std::stop_token& stop = {});
  // The send time-out the kernel applies to one blocking send, set only when it changes.
  void SetSendTimeout(int64_t ms);

  int fd_;
  std::atomic<bool> shut_{false};
  // Nanoseconds on the steady clock; 0 means no deadline.
  std::atomic<int64_t> deadline_{0};
  std::atomic<int64_t> sendTimeoutMs_{0};
};

// A listening socket; Shutdown wakes a blocked Accept.
class Listener {
 public:
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // An empty host listens on 127.0.0.1; other hosts only as named ("0.0.0.0:P", "[::]:P").
  static common::Result<std::unique_ptr<Listener>> Listen(std::string_view addr);
  common::Result<std::shared_ptr<Socket>> Accept();
  void Shutdown();
  // Closes the descriptor; the second call does nothing.
  common::Status Close();
  // "host:port" of the bound socket, the port filled in when 0 was asked for.
  const std::string& Addr() const { return addr_; }

 private:
  explicit Listener(int fd, std::string addr) : fd_(fd), addr_(std::move(addr)) {}
  int fd_;
  std::string addr_;
};

// Connects within the time-out; failures carry ErrDial.
common::Result<std::shared_ptr<Socket>> DialTCP(std::string_view addr, std::chrono::milliseconds timeout);

namespace detail {
// Splits "host:port" and "[v6]:port"; the port must be given.
common::Result<std::pair<std::string, std::string>> SplitHostPort(std::string_view addr);
}  // namespace detail

}  // namespace quev::link
