// The machine configuration dialog's texts.
#pragma once

namespace quev::app {

// Start-up: merges the configuration dialog's table.
void MergeConfigTexts();

}  // namespace quev::app
