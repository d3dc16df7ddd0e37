// The shell's own key table (menus, tool bar, status bar, About, centre message).
#pragma once

namespace quev::app {

// Start-up: merges the shell's table; it comes before every page's table.
void MergeShellTexts();

}  // namespace quev::app
