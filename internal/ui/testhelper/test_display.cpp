// Xvfb for the window tests, tied to the life of the test program.
#include "ui/testhelper/test_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>

#include "common/process.hpp"
#include "common/temp_dir.hpp"

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace quev::ui::testing {
namespace {

constexpr int kStartTimeoutMS = 30000;

class Server {
 public:
  Server() {
    // Xvfb writes its display number into this pipe once it accepts clients; only the write
    // end is inherited.
    int fds[2];
    if (::pipe(fds) != 0) {
      error_ = common::Error("pipe for Xvfb");
      return;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // -terminate: the server ends when its last client goes, so a test program that dies
    // without its destructors (and its connection below) takes the server with it.
    // -fbdir: the screen is also a file (XWD), which tests read to see what was drawn.
    auto child = common::Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                                "-fbdir", fbdir_.path().string(), "-nolisten", "tcp", "-terminate"});
    ::close(fds[1]);
    if (!child) {
      ::close(fds[0]);
      error_ = common::Wrapf(child.error(), "starting Xvfb: {}", child.error());
      return;
    }
    xvfb_ = std::move(*child);
    std::string digits;
    pollfd p{fds[0], POLLIN, 0};
    while (digits.find('\n') == std::string::npos && ::poll(&p, 1, kStartTimeoutMS) > 0) {
      char buf[16];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      digits.append(buf, size_t(n));
    }
    ::close(fds[0]);
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) digits.pop_back();
    if (digits.empty()) {
      error_ = common::Error("Xvfb did not report a display");
      return;
    }
    std::string name = ":" + digits;
    keepAlive_ = XOpenDisplay(name.c_str());
    if (keepAlive_ == nullptr) {
      error_ = common::Errorf("cannot connect to Xvfb on {}", name);
      return;
    }
    ::setenv("DISPLAY", name.c_str(), 1);
    name_ = name;
  }
  ~Server() {
    if (keepAlive_ != nullptr) XCloseDisplay(keepAlive_);
    if (xvfb_.Pid() > 0) {
      ::kill(xvfb_.Pid(), SIGTERM);
      (void)xvfb_.Wait();
    }
  }

  common::TempDir fbdir_{"quev-xvfb"};
  common::Child xvfb_;
  Display* keepAlive_ = nullptr;
  std::optional<std::string> name_;
  common::Error error_;
};

Server& server() {
  static Server s;
  return s;
}

}  // namespace

common::Result<std::string> TestDisplay::Get() {
  Server& s = server();
  if (!s.name_) return common::Fail(s.error_);
  return *s.name_;
}

std::string TestDisplay::ScreenFile() { return (server().fbdir_.path() / "Xvfb_screen0").string(); }

}  // namespace quev::ui::testing
