// Window capture: back buffer to an RGB PNG file.
#include "app/capture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/format.hpp"
#include "common/png.hpp"

namespace quev::app {
namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);  // a close error is not reported
  }
};

common::Status WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return common::Fail(common::SystemError("write", path, errno));
    }
    data.remove_prefix(size_t(n));
  }
  return {};
}

}  // namespace

common::Status captureWindow(ui::Backend& window, std::string_view title, const std::string& path) {
  // A NUL can never be part of a window title, so such a title names no window.
  if (title.find('\0') != std::string_view::npos || title != window.Title()) {
    return common::Fail(common::Errorf("window {} not found", common::Quote(title)));
  }
  auto frame = window.ReadBackBuffer();
  if (!frame) return common::Fail(frame.error());
  if (frame->W <= 0 || frame->H <= 0) {
    return common::Fail(common::Errorf("empty client rect {}x{}", frame->W, frame->H));
  }
  if (frame->Pix.size() != size_t(frame->W) * size_t(frame->H) * 3) {
    return common::Fail(common::Errorf("window: back buffer of {} bytes for {}x{}", frame->Pix.size(), frame->W,
                                       frame->H));
  }
  Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (f.fd < 0) return common::Fail(common::SystemError("open", path, errno));
  auto png = common::EncodePngRGB(frame->Pix.data(), frame->W, frame->H);
  if (!png) return common::Fail(png.error());
  return WriteAll(f.fd, *png, path);
}

}  // namespace quev::app
