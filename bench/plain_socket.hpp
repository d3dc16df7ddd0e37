// Plain loopback sockets moving frames, the yardstick of the live-link rows.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <tuple>
#include <utility>

#include "snap/image.hpp"

namespace quev::bench {

// A connected loopback TCP pair with no delay, as the link runs.
inline std::pair<int, int> PlainPair() {
  int ln = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(ln, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(ln, 1);
  socklen_t len = sizeof a;
  ::getsockname(ln, reinterpret_cast<sockaddr*>(&a), &len);
  int c = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int s = ::accept(ln, nullptr, nullptr);
  ::close(ln);
  int on = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {c, s};
}

inline bool SendAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

inline bool RecvAll(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::recv(fd, p, n, 0);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// A plain server: one byte asks for the frame, which comes back whole.
struct PlainFrameServer {
  int client, server;
  std::thread t;
  explicit PlainFrameServer(std::shared_ptr<const snap::Frame> f) {
    std::tie(client, server) = PlainPair();
    t = std::thread([this, f] {
      uint8_t b = 0;
      while (RecvAll(server, &b, 1) && SendAll(server, f->Pix.data(), f->Pix.size())) {
      }
    });
  }
  ~PlainFrameServer() {
    ::shutdown(client, SHUT_RDWR);
    t.join();
    ::close(client);
    ::close(server);
  }
};

}  // namespace quev::bench
