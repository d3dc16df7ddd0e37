// For the tests: a CONNECT proxy on a loopback port that opens the asked-for tunnel (200) or
// answers 502 when the target cannot be reached, and the environment that points clients at it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quev::updater::testing {

class ConnectProxy {
 public:
  ConnectProxy() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      std::abort();
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Accept(); });
  }
  ~ConnectProxy() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    std::lock_guard lock(mu_);
    for (auto& t : tunnels_) t.join();
    ::close(listen_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request lines the proxy was asked, in order.
  std::vector<std::string> Asked() {
    std::lock_guard lock(mu_);
    return asked_;
  }

 private:
  void Accept() {
    for (;;) {
      int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      std::lock_guard lock(mu_);
      tunnels_.emplace_back([this, c] { Tunnel(c); });
    }
  }

  static bool SendAll(int fd, std::string_view s) {
    while (!s.empty()) {
      ssize_t k = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
      if (k <= 0) return false;
      s.remove_prefix(static_cast<size_t>(k));
    }
    return true;
  }

  void Tunnel(int c) {
    std::string head;
    char buf[16384];
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t k = ::recv(c, buf, sizeof buf, 0);
      if (k <= 0) return (void)::close(c);
      head.append(buf, static_cast<size_t>(k));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    {
      std::lock_guard lock(mu_);
      asked_.push_back(line);
    }
    // "CONNECT 127.0.0.1:port HTTP/1.1"
    std::optional<int> target;
    if (line.starts_with("CONNECT 127.0.0.1:")) {
      const int port = std::atoi(line.c_str() + 18);
      int t = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port));
      if (::connect(t, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        target = t;
      } else {
        ::close(t);
      }
    }
    if (!target) {
      SendAll(c, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return (void)::close(c);
    }
    SendAll(c, "HTTP/1.1 200 Connection established\r\nProxy-Agent: test\r\n\r\n");
    const std::string rest = head.substr(head.find("\r\n\r\n") + 4);
    if (!rest.empty()) SendAll(*target, rest);
    pollfd fds[2] = {{c, POLLIN, 0}, {*target, POLLIN, 0}};
    while (!stop_) {
      if (::poll(fds, 2, 50) <= 0) continue;
      bool ended = false;
      for (int i = 0; i < 2 && !ended; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        ssize_t k = ::recv(fds[i].fd, buf, sizeof buf, 0);
        ended = k <= 0 || !SendAll(fds[1 - i].fd, std::string_view(buf, static_cast<size_t>(k)));
      }
      if (ended) break;
    }
    ::close(*target);
    ::close(c);
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::thread> tunnels_;
  std::vector<std::string> asked_;
};

// Points https requests at the proxy for one scope, with nothing exempt from it.
class ProxyEnv {
 public:
  explicit ProxyEnv(const std::string& url) {
    for (const char* k : {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"}) {
      const char* v = std::getenv(k);
      saved_.emplace_back(k, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(k);
    }
    ::setenv("https_proxy", url.c_str(), 1);
  }
  ~ProxyEnv() {
    for (const auto& [k, v] : saved_) {
      if (v) {
        ::setenv(k.c_str(), v->c_str(), 1);
      } else {
        ::unsetenv(k.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace quev::updater::testing
