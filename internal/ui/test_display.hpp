// A private X server for tests: Xvfb on a free display number (1920x1080, 24 bits), started on
// first use, ended when the test program ends; DISPLAY names it from then on.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "common/process.hpp"

namespace quev::ui::testing {

class TestDisplay {
 public:
  // The server's display name (":N"), or the reason it could not be started.
  static common::Result<std::string> Get() {
    static TestDisplay server;
    if (!server.name_) return common::Fail(server.error_);
    return *server.name_;
  }

 private:
  TestDisplay() {
    // Xvfb writes its display number into this pipe once it accepts clients; the write end is
    // inherited, the read end is not.
    int fds[2];
    if (::pipe(fds) != 0) {
      error_ = common::Error("pipe for Xvfb");
      return;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    auto child = common::Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                                "-nolisten", "tcp", "-noreset"});
    ::close(fds[1]);
    if (!child) {
      ::close(fds[0]);
      error_ = common::Wrapf(child.error(), "starting Xvfb: {}", child.error());
      return;
    }
    xvfb_ = std::move(*child);
    std::string digits;
    pollfd p{fds[0], POLLIN, 0};
    constexpr int kStartTimeoutMS = 30000;
    while (::poll(&p, 1, kStartTimeoutMS) > 0) {
      char buf[16];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      digits.append(buf, size_t(n));
      if (digits.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) digits.pop_back();
    if (digits.empty()) {
      error_ = common::Error("Xvfb did not report a display");
      return;
    }
    name_ = ":" + digits;
    ::setenv("DISPLAY", name_->c_str(), 1);
  }
  ~TestDisplay() {
    if (xvfb_.Pid() > 0) {
      ::kill(xvfb_.Pid(), SIGTERM);
      (void)xvfb_.Wait();
    }
  }

  common::Child xvfb_;
  std::optional<std::string> name_;
  common::Error error_;
};

}  // namespace quev::ui::testing
