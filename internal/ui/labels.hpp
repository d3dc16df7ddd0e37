// Text widgets and the fixed label column that lines controls up.
#pragma once

#include <string>
#include <string_view>

#include "imgui.h"

namespace quev::ui {

// Right-hand inset in px that label-column controls leave free; 10 inside a group box body.
extern float groupInset;

// The narrowest label column: 112u.
float labelWidth();

// The section that label-column controls line up in: set by a section header or a group box,
// it holds in the window it was set in; elsewhere the window is the section.
struct labelScope {
  ImGuiID window = 0;
  ImGuiID key = 0;
};
extern labelScope labelSection;

// Fixed-point text with that many decimals; "—" for NaN and ±infinity.
std::string F(int decimals, double value);

// Wrapped text in the theme's textDim / textWarn.
void Note(std::string_view text);
void Warn(std::string_view text);
// The height Note or Warn would take at the cursor, its item spacing included.
float NoteHeight(std::string_view text);

// The text in the colour, wrapped at the window's right edge.
void wrappedColored(std::string_view text, const ImVec4& col);
// The same, wrapped at wrapX in window coordinates (dialogs without window padding keep a margin).
void wrappedColored(std::string_view text, const ImVec4& col, float wrapX);

// A tooltip with the text wrapped at 320u, shown while the last item is hovered.
void HoverTip(std::string_view text);

// The label aligned to framed widgets; the next widget starts one column width from the content
// start and gets the rest of the row less 1 px and groupInset. The column is as wide as the
// section's longest label of the last frame (at least labelWidth(), at most half the section); a
// longer label is cut with "…" and shown whole on hover.
void labelColumn(std::string_view label);

}  // namespace quev::ui
