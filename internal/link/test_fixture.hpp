// Shared helpers of the link tests: bounded waits, raw peers, a holdable renderer, a scripted studio.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/handshake.hpp"
#include "link/records.hpp"
#include "link/server.hpp"
#include "link/socket.hpp"
#include "link/wire.hpp"

namespace quev::link::testing {

inline constexpr std::chrono::seconds kWait{20};

// Polls until pred holds or the limit passes; true when it held.
template <class P>
bool WaitUntil(P pred, std::chrono::milliseconds limit = kWait) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A number of /proc/self/status, such as "Threads:"; -1 when it is missing.
inline int64_t StatusNumber(std::string_view field) {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == field) {
      int64_t n = 0;
      in >> n;
      return n;
    }
  }
  return -1;
}

// Threads of this process.
inline int ThreadCount() { return static_cast<int>(StatusNumber("Threads:")); }

// Resident memory of this process in bytes.
inline int64_t ResidentBytes() { return StatusNumber("VmRSS:") * 1024; }

// A header as a peer might send it, limits or not.
inline std::string RawHeader(msgType typ, uint32_t id, uint32_t json, uint32_t body) {
  std::string h = "QUEL";
  h += '\x01';
  h += static_cast<char>(typ);
  h += std::string(2, '\0');
  for (uint32_t v : {id, json, body}) {
    for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>(v >> shift);
  }
  return h;
}

// Streams n bytes of filler through one small buffer; false once the connection refuses them.
inline bool SendFiller(Socket& s, size_t n) {
  static const std::vector<uint8_t> block(size_t{1} << 20, 'b');
  while (n > 0) {
    size_t k = std::min(n, block.size());
    if (!s.Write({block.data(), k})) return false;
    n -= k;
  }
  return true;
}

// Bytes to read, in memory; counts what it gave up.
struct BytesSource : Source {
  std::string data;
  size_t pos = 0;
  explicit BytesSource(std::string d = {}) : data(std::move(d)) {}
  common::Result<size_t> Read(uint8_t* p, size_t n) override {
    size_t k = std::min(n, data.size() - pos);
    std::memcpy(p, data.data() + pos, k);
    pos += k;
    return k;
  }
};

// Collects what is written, counting the write calls.
struct BytesSink : Sink {
  std::string data;
  int writes = 0;
  common::Status Write(std::span<const uint8_t> p) override {
    data.append(reinterpret_cast<const char*>(p.data()), p.size());
    ++writes;
    return {};
  }
};

inline std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A raw connection speaking the wire format directly.
struct Peer {
  std::shared_ptr<Socket> sock;
  std::unique_ptr<BufferedReader> br;

  static Peer Connect(const std::string& addr) {
    Peer p;
    auto s = DialTCP(addr, std::chrono::seconds(5));
    EXPECT_TRUE(s.has_value()) << s.error().Message();
    p.sock = *s;
    p.sock->SetDeadline(std::chrono::steady_clock::now() + kWait);
    p.br = std::make_unique<BufferedReader>(*p.sock);
    return p;
  }
  // Connects and exchanges hellos; returns the server's.
  static Peer Teach(const std::string& addr, Hello* server = nullptr) {
    Peer p = Connect(addr);
    auto h = handshake(*p.br, *p.sock, Hello{1, "teach", "test", 1, ""});
    EXPECT_TRUE(h.has_value()) << h.error().Message();
    if (server != nullptr && h) *server = *h;
    return p;
  }
  common::Status Send(msgType typ, uint32_t id, std::string_view json) { return writeRaw(*sock, typ, id, json); }
  common::Status Request(uint32_t id, std::string_view json) { return Send(msgFrameRequest, id, json); }
  common::Result<message> Read() { return readMessage(*br); }
  // Reads until a message of the type arrives.
  message ReadType(msgType typ) {
    for (;;) {
      auto m = Read();
      EXPECT_TRUE(m.has_value()) << m.error().Message();
      if (!m || m->typ == typ) return m ? std::move(*m) : message{};
    }
  }
};

inline snap::Frame Filled(int64_t w, int64_t h, uint8_t v) {
  return snap::Frame{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), v)};
}

// A renderer the test can hold: calls wait while it is held and are counted.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool held = false;
  int active = 0;
  int maxActive = 0;
  int calls = 0;
  int64_t w = 64, h = 48;

  RenderFunc Func() {
    return [this](const std::string&, const std::string&) -> common::Result<snap::Frame> {
      std::unique_lock lock(mu);
      ++calls;
      ++active;
      maxActive = std::max(maxActive, active);
      cv.notify_all();
      cv.wait(lock, [&] { return !held; });
      --active;
      return Filled(w, h, static_cast<uint8_t>(calls));
    };
  }
  // Releases at the end of its scope, so a failed assertion does not leave a render held.
  struct Held {
    Gate* g;
    ~Held() { g->Release(); }
  };
  [[nodiscard]] Held Hold() {
    std::lock_guard lock(mu);
    held = true;
    return Held{this};
  }
  void Release() {
    {
      std::lock_guard lock(mu);
      held = false;
    }
    cv.notify_all();
  }
  bool WaitActive(int n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, kWait, [&] { return active >= n; });
  }
  int Calls() {
    std::lock_guard lock(mu);
    return calls;
  }
};

// A listener whose one accepted connection runs a script; for client tests.
class FakeStudio {
 public:
  using Script = std::function<void(BufferedReader&, Socket&)>;
  explicit FakeStudio(Script script) {
    auto ln = Listener::Listen("127.0.0.1:0");
    EXPECT_TRUE(ln.has_value());
    ln_ = std::move(*ln);
    thread_ = std::thread([this, script = std::move(script)] {
      auto s = ln_->Accept();
      if (!s) return;
      {
        std::lock_guard lock(mu_);
        sock_ = *s;
      }
      BufferedReader br(**s);
      script(br, **s);
    });
  }
  ~FakeStudio() {
    ln_->Shutdown();
    {
      std::lock_guard lock(mu_);
      if (sock_) sock_->Shutdown();
    }
    thread_.join();
  }
  std::string Addr() const { return ln_->Addr(); }

 private:
  std::unique_ptr<Listener> ln_;
  std::mutex mu_;
  std::shared_ptr<Socket> sock_;
  std::thread thread_;
};

// A server on a free loopback port.
inline std::unique_ptr<Server> Start() {
  auto s = Server::Listen("127.0.0.1:0", "quev-camera-studio 1");
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  return s ? std::move(*s) : nullptr;
}

// A renderer of frames of one size.
inline RenderFunc Const(int64_t w, int64_t h) {
  return [w, h](const std::string&, const std::string&) -> common::Result<snap::Frame> { return Filled(w, h, 1); };
}

// The studio's side of a handshake for scripts.
inline Hello StudioHello() { return Hello{1, "studio", "fake studio", 42, "00112233aabbccdd"}; }

}  // namespace quev::link::testing
