// Windows of any process on the X display: found by process id, read and placed. Every call
// opens its own display connection and turns X errors into "not found", so these may run on any
// thread, and a window that vanishes meanwhile never ends the process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "ui/backend.hpp"

namespace quev::ui {

// An X11 window id, as Backend::NativeWindow gives it for the own window.
using XWindowID = uint64_t;

// Windows smaller than this are splash or tool windows, never a program's main window.
inline constexpr int kMinMainWindowW = 200;
inline constexpr int kMinMainWindowH = 120;

// The first client window from the top of the stacking order whose _NET_WM_PID is pid, that is
// viewable and at least kMinMainWindowW x kMinMainWindowH; clients inside window-manager frames
// count too.
std::optional<XWindowID> windowOfProcess(pid_t pid);

// The window's outer rectangle on the screen, its window-manager frame included.
std::optional<WindowRect> windowRect(XWindowID w);

// Gives the window this outer rectangle without raising or focusing it; false on an X error.
bool moveResizeWindow(XWindowID w, const WindowRect& r);

// The work area of the window's screen: _NET_WORKAREA of the current desktop, else the whole
// screen.
std::optional<WindowRect> screenWorkArea(XWindowID w);

}  // namespace quev::ui
