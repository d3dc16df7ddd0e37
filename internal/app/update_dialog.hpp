// The update dialog's buttons for a state, left to right.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/update_state.hpp"

namespace quev::app {

struct updateDialogButton {
  std::string_view id;
  std::string_view label;  // text key
};

// The buttons of the first state that applies: installing, ready, downloading, off, checking,
// otherwise.
std::vector<updateDialogButton> updateButtonsFor(const updateState& u);

// "48.0 KiB / 96.0 KiB (50%)": the bytes held of the package's.
std::string updateProgressLine(const updateState& u);

}  // namespace quev::app
