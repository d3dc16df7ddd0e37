// The profile switch's, the profile picker's and the side-by-side start's texts.
#pragma once

namespace quev::app {

// Start-up: merges the profile table into the text tables.
void MergeProfileTexts();

}  // namespace quev::app
