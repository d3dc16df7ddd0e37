// The updater's texts: the update dialog, the status line and the Help menu's item.
#pragma once

#include "ui/text_row.hpp"

namespace quev::app {

extern const ui::TextRow updateTexts[26];

// Start-up: merges the updater's rows.
void MergeUpdateTexts();

}  // namespace quev::app
