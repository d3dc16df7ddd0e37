// The login dialog's texts and the login entries of the menus and the tool bar.
#pragma once

namespace quev::app {

// Start-up: merges the login table.
void MergeLoginTexts();

}  // namespace quev::app
