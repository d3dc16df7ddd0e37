// When the GUI library's own drawing changes next without any input: the edit caret's blink,
// held buttons and windows that have just appeared.
#pragma once

namespace quev::ui {

// Seconds from now until the current frame's picture of the GUI changes by itself (the caret
// of the active edit field turning on or off, a held mouse button's repeat, a window that has
// just appeared and sizes itself); -1 when nothing changes until the next input. Call it after
// the frame's widgets, inside the GUI context.
double NextGuiChange();

}  // namespace quev::ui
