// A private X server for tests: Xvfb on a free display number (1920x1080, 24 bits), started on
// first use and ended with the test program; DISPLAY names it from then on.
#pragma once

#include <string>

#include "common/error.hpp"

namespace quev::ui::testing {

class TestDisplay {
 public:
  // The server's display name (":N"), or the reason it could not be started.
  static common::Result<std::string> Get();
  // The server's screen as an XWD file, kept current by the server (valid once Get succeeded).
  static std::string ScreenFile();
};

}  // namespace quev::ui::testing
