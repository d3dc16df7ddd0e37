// When the GUI library's own drawing changes next without any input: the edit caret's blink.
#pragma once

namespace quev::ui {

// Seconds from now until the current frame's picture of the GUI changes by itself (the caret
// of the active edit field turning on or off, a held mouse button's repeat); -1 when nothing
// changes until the next input. Call it after the frame's widgets, inside the GUI context.
double NextGuiChange();

}  // namespace quev::ui
