// TCP sockets of the live link: connections, the listener, address parsing and dialling.
#include "link/socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace quev::link {

using common::Error;
using common::Errorf;
using common::Fail;
using common::Result;
using common::Status;

namespace {

std::string Reason(int err) {
  if (err == EAGAIN || err == EWOULDBLOCK || err == ETIMEDOUT) return "i/o timeout";
  std::string r = std::strerror(err);
  if (!r.empty()) r[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(r[0])));
  return r;
}

std::string FormatAddr(const sockaddr_storage& ss) {
  char host[INET6_ADDRSTRLEN] = {};
  if (ss.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(ss);
    ::inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
    return fmt::format("[{}]:{}", host, ntohs(a.sin6_port));
  }
  const auto& a = reinterpret_cast<const sockaddr_in&>(ss);
  ::inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
  return fmt::format("{}:{}", host, ntohs(a.sin_port));
}

std::string PeerOf(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "connection";
  return FormatAddr(ss);
}

struct AddrInfo {
  addrinfo* list = nullptr;
  ~AddrInfo() {
    if (list != nullptr) ::freeaddrinfo(list);
  }
};

// Resolves host and port; an empty host is the loopback address.
Result<std::string> Resolve(std::string_view addr, bool passive, AddrInfo& out, std::string& host) {
  auto hp = detail::SplitHostPort(addr);
  if (!hp) return Fail(hp.error());
  host = hp->first.empty() ? "127.0.0.1" : hp->first;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  int rc = ::getaddrinfo(host.c_str(), hp->second.c_str(), &hints, &out.list);
  if (rc != 0) return Fail(Errorf("lookup {}: {}", host, rc == EAI_SYSTEM ? Reason(errno) : ::gai_strerror(rc)));
  return hp->second;
}

}  // namespace

Result<std::pair<std::string, std::string>> detail::SplitHostPort(std::string_view addr) {
  std::string_view host, port;
  if (!addr.empty() && addr.front() == '[') {
    size_t close = addr.find(']');
    if (close == std::string_view::npos) return Fail(Errorf("address {}: missing ']' in address", addr));
    host = addr.substr(1, close - 1);
    if (close + 1 >= addr.size() || addr[close + 1] != ':') return Fail(Errorf("address {}: missing port in address", addr));
    port = addr.substr(close + 2);
  } else {
    size_t colon = addr.rfind(':');
    if (colon == std::string_view::npos) return Fail(Errorf("address {}: missing port in address", addr));
    host = addr.substr(0, colon);
    if (host.find(':') != std::string_view::npos) return Fail(Errorf("address {}: too many colons in address", addr));
    port = addr.substr(colon + 1);
  }
  if (port.empty()) return Fail(Errorf("address {}: missing port in address", addr));
  return std::pair{std::string(host), std::string(port)};
}

Socket::Socket(int fd) : fd_(fd) {}

Socket::~Socket() { ::close(fd_); }

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t ToNs(std::chrono::steady_clock::time_point t) {
  return std::max<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count(), 1);
}

// The earlier of two deadlines, 0 standing for none.
int64_t Earlier(int64_t a, int64_t b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

}  // namespace

Status Socket::Await(short events, const char* op, int64_t at, const std::stop_token& stop) {
  for (;;) {
    if (stop.stop_requested()) return Fail(common::ErrCanceled);
    int wait = -1;
    if (at != 0) {
      int64_t now = NowNs();
      if (now >= at) return Fail(Errorf("{} tcp {}: {}", op, PeerOf(fd_), Reason(ETIMEDOUT)));
      wait = static_cast<int>(std::min<int64_t>((at - now) / 1000000 + 1, 1000));
    }
    if (stop.stop_possible()) wait = wait < 0 ? 100 : std::min(wait, 100);
    if (wait < 0) return {};
    pollfd pfd{fd_, events, 0};
    int n = ::poll(&pfd, 1, wait);
    if (n > 0) return {};
    if (n < 0 && errno != EINTR) return Fail(Errorf("{} tcp {}: {}", op, PeerOf(fd_), Reason(errno)));
  }
}

Result<size_t> Socket::Read(uint8_t* p, size_t n) {
  for (;;) {
    if (auto st = Await(POLLIN, "read", deadline_.load()); !st) return Fail(st.error());
    int flags = deadline_.load() != 0 ? MSG_DONTWAIT : 0;
    ssize_t k = ::recv(fd_, p, n, flags);
    if (k >= 0) return static_cast<size_t>(k);
    if (errno == EINTR || (flags != 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) continue;
    int err = errno;
    return Fail(Errorf("read tcp {}: {}", PeerOf(fd_), Reason(err)));
  }
}

Status Socket::Write(std::span<const uint8_t> p) { return WriteMessage(p, {}); }

Status Socket::WriteMessage(std::span<const uint8_t> head, std::span<const uint8_t> body) {
  return WriteMessageFor(common::Context(), head, body);
}

void Socket::SetSendTimeout(int64_t ms) {
  if (sendTimeoutMs_.exchange(ms) == ms) return;
  timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

Status Socket::WriteMessageFor(const common::Context& ctx, std::span<const uint8_t> head,
                               std::span<const uint8_t> body, size_t* written) {
  if (written != nullptr) *written = 0;
  if (auto st = ctx.Err(); !st) return st;
  const int64_t limit = NowNs() + detail::writeTimeoutMs.load() * 1000000;
  const int64_t until = ctx.Deadline() ? ToNs(*ctx.Deadline()) : 0;
  const int64_t at = Earlier(Earlier(limit, deadline_.load()), until);
  // With only the write time-out to keep, the kernel waits in one blocking send; anything else
  // waits in poll between sends that never block.
  const bool polled = at != limit || ctx.StopToken().stop_possible();
  std::array<iovec, 2> iov{iovec{const_cast<uint8_t*>(head.data()), head.size()},
                           iovec{const_cast<uint8_t*>(body.data()), body.size()}};
  size_t first = iov[0].iov_len == 0 ? 1 : 0;
  while (first < iov.size() && iov[first].iov_len > 0) {
    if (polled) {
      if (auto st = Await(POLLOUT, "write", at, ctx.StopToken()); !st) {
        if (st.error().Is(common::ErrCanceled)) return st;
        if (until != 0 && at == until && NowNs() >= until) return Fail(common::ErrDeadlineExceeded);
        return st;
      }
    } else {
      int64_t left = (at - NowNs()) / 1000000;
      if (left <= 0) return Fail(Errorf("write tcp {}: {}", PeerOf(fd_), Reason(ETIMEDOUT)));
      SetSendTimeout(left);
    }
    msghdr msg{};
    msg.msg_iov = &iov[first];
    msg.msg_iovlen = iov.size() - first;
    ssize_t k = ::sendmsg(fd_, &msg, MSG_NOSIGNAL | (polled ? MSG_DONTWAIT : 0));
    if (k < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      int err = errno;
      return Fail(Errorf("write tcp {}: {}", PeerOf(fd_), Reason(err)));
    }
    if (written != nullptr) *written += static_cast<size_t>(k);
    for (size_t n = static_cast<size_t>(k); n > 0 && first < iov.size();) {
      size_t take = std::min(n, iov[first].iov_len);
      iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + take;
      iov[first].iov_len -= take;
      n -= take;
      if (iov[first].iov_len == 0) ++first;
    }
    while (first < iov.size() && iov[first].iov_len == 0) ++first;
  }
  return {};
}

void Socket::Shutdown() {
  if (!shut_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
}

void Socket::SetDeadline(std::optional<std::chrono::steady_clock::time_point> at) { deadline_.store(at ? ToNs(*at) : 0); }

void Socket::Tune() {
  int on = 1;
  int secs = static_cast<int>(kKeepAlive.count());
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &secs, sizeof secs);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &secs, sizeof secs);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

Listener::~Listener() { (void)Close(); }

Result<std::unique_ptr<Listener>> Listener::Listen(std::string_view addr) {
  AddrInfo ai;
  std::string host;
  auto port = Resolve(addr, true, ai, host);
  if (!port) return Fail(Errorf("listen tcp {}: {}", addr, port.error().Message()));
  int err = EADDRNOTAVAIL;
  const char* op = "bind";
  for (addrinfo* a = ai.list; a != nullptr; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      op = "socket";
      continue;
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0) {
      err = errno;
      op = "bind";
      ::close(fd);
      continue;
    }
    if (::listen(fd, SOMAXCONN) != 0) {
      err = errno;
      op = "listen";
      ::close(fd);
      continue;
    }
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    return std::unique_ptr<Listener>(new Listener(fd, FormatAddr(ss)));
  }
  return Fail(Errorf("listen tcp {}: {}: {}", addr, op, Reason(err)));
}

Result<std::shared_ptr<Socket>> Listener::Accept() {
  for (;;) {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      auto s = std::make_shared<Socket>(fd);
      s->Tune();
      return s;
    }
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
    int err = errno;
    return Fail(Errorf("accept tcp {}: {}", addr_, Reason(err)));
  }
}

void Listener::Shutdown() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

Status Listener::Close() {
  if (fd_ < 0) return {};
  int rc = ::close(fd_);
  int err = errno;
  fd_ = -1;
  if (rc != 0) return Fail(Errorf("close tcp {}: {}", addr_, Reason(err)));
  return {};
}

Result<std::shared_ptr<Socket>> DialTCP(std::string_view addr, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  auto fail = [&](const std::string& why) {
    return Fail(Error::Make(fmt::format("dial tcp {}: {}", addr, why), &ErrDial, nullptr));
  };
  const auto deadline = Clock::now() + timeout;
  AddrInfo ai;
  std::string host;
  auto port = Resolve(addr, false, ai, host);
  if (!port) return fail(port.error().Message());
  std::string why = "connect: " + Reason(ECONNREFUSED);
  for (addrinfo* a = ai.list; a != nullptr; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      why = "socket: " + Reason(errno);
      continue;
    }
    auto sock = std::make_shared<Socket>(fd);
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    int err = rc == 0 ? 0 : errno;
    while (err == EINPROGRESS || err == EINTR) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        err = ETIMEDOUT;
        break;
      }
      pollfd pfd{fd, POLLOUT, 0};
      int n = ::poll(&pfd, 1, static_cast<int>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) {
        err = ETIMEDOUT;
        break;
      }
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    }
    if (err == ETIMEDOUT) return fail(Reason(err));
    if (err != 0) {
      why = "connect: " + Reason(err);
      continue;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    sock->Tune();
    return sock;
  }
  return fail(why);
}

}  // namespace quev::link
