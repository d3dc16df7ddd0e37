// The open-file dialog for image files, shown by the desktop's chooser program.
#pragma once

#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::app {

// No chooser program on the search path; callers test for it by identity.
inline constexpr common::Sentinel ErrNoFileDialog{"no file dialog on this platform"};

// Shows the chooser (zenity), starting in folder when it names an existing folder, and blocks
// until it closes. Returns the chosen path, an empty path when the user cancelled, ErrNoFileDialog
// without a chooser, or "file dialog error %#x" with its exit status (128 + signal when killed).
common::Result<std::string> pickImageFile(std::string_view folder);

}  // namespace quev::app
