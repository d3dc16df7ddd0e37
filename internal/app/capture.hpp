// Screenshots of the program's own window into PNG files.
#pragma once

#include <string>
#include <string_view>

#include "common/error.hpp"
#include "ui/backend.hpp"

namespace quev::app {

// Writes the own window's current back buffer (call it from the after-render hook, before the
// swap) as an 8-bit RGB PNG to path, created 0666 and truncated. title must be the window's
// current title: only this process's own frame buffer is ever read, so a peer window that
// carries the same title can never end up in the picture.
// Errors: "window %q not found", "empty client rect %dx%d", "glReadPixels failed", the open error
// unchanged, or the encoder's or writer's error (a partial file then stays).
common::Status captureWindow(ui::Backend& window, std::string_view title, const std::string& path);

}  // namespace quev::app
