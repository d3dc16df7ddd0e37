// The verdict badge of the report pages.
#pragma once

#include <string_view>

namespace quev::ui {

// "ng": NG in white on red; "manual": MANUAL in black on amber; anything else: OK in black on
// green. A sunken box of the text size + (16, 6) px from the cursor, reserved as an item.
void Badge(std::string_view level);

}  // namespace quev::ui
