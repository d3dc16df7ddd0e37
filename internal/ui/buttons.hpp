// Push buttons with 3D edges, flat tool buttons and tool-bar separators.
#pragma once

#include <string_view>

#include "imgui.h"

namespace quev::ui {

// max(75u, caption width + 24u).
float ButtonWidth(std::string_view caption);

// ButtonSized at ButtonWidth × (frame height + 2), enabled.
bool Button(std::string_view caption, std::string_view id);

// Push button: raised, pressed while held; a disabled one shows engraved text and never
// reports a press. A size component of 0 takes the default above.
bool ButtonSized(std::string_view caption, std::string_view id, ImVec2 size, bool enabled);

// Before a button: stays on the line when a button of ButtonWidth(caption) still fits after the
// item spacing, else starts a new line.
void WrapSameLine(std::string_view caption);

// The face of a tool button (tool bar, palette) over mn..mx: light and pressed while down, face
// and raised otherwise. Returns how far its content moves right and down (1 while down).
float ToolFace(ImDrawList* dl, ImVec2 mn, ImVec2 mx, bool down);

// Tool-bar button: raised when up, pressed and shifted when down; true when clicked.
bool ToolButton(std::string_view caption, std::string_view id, bool down);

// On the same line: 6 px × frame height with a shadow and a highlight line.
void ToolbarSeparator();

}  // namespace quev::ui
