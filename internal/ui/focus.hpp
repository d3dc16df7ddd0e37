// Whether the last item shows keyboard focus: it holds the navigation focus and the user has
// been using the keyboard (after a mouse click the library hides the focus cue).
#pragma once

#include "imgui.h"
#include "imgui_internal.h"

namespace quev::ui::detail {

inline bool KeyboardFocused() { return ImGui::IsItemFocused() && !GImGui->NavDisableHighlight; }

}  // namespace quev::ui::detail
