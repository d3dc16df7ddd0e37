// Drawing primitives of the classic look: pixel-exact fills, 3D edges, gradients, focus dots.
#pragma once

#include <string_view>

#include "imgui.h"

namespace quev::ui {

// 3D edge kinds for DrawEdge.
enum EdgeKind : int {
  kEdgeRaised = 0,      // buttons, tabs, headers
  kEdgeSunken = 1,      // fields, grooves, check boxes, badges, plots
  kEdgePressed = 2,     // held buttons, down tool buttons, active segments
  kEdgeThinSunken = 3,  // status fields
  kEdgeEtched = 4,      // group boxes
  kEdgePanel = 5,       // window frames, dialogs, the tool palette
};

// Rounded down to a whole pixel.
float snap(float v);

// Filled rectangle, only when x0 < x1 and y0 < y1; coordinates are used as given.
void strip(ImDrawList* dl, float x0, float y0, float x1, float y1, ImU32 col);

// 1-px frame inside the rectangle: top row and left column in tl, bottom row and right column in br.
void ring(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 tl, ImU32 br);

// strip over the snapped rectangle.
void FillRect(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col);

// 3D edge of the given kind over the snapped rectangle; nothing under 1 px or for other kinds.
void DrawEdge(ImDrawList* dl, ImVec2 min, ImVec2 max, int kind);

// DrawEdge around the last item on the current window's draw list.
void ItemEdge(int kind);

// Horizontal gradient over the snapped rectangle.
void GradientBar(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 left, ImU32 right);

// Title bar: gradient (caption colours when active, shadow to face when not) and the title in
// bold (drawn twice, 1 px apart) at x0 + 3, centred vertically.
void Caption(ImDrawList* dl, ImVec2 min, ImVec2 max, std::string_view title, bool active);

// Menu hot-tracking: when the last item is hovered, its rectangle in the selection colour with
// the text (and the right-aligned right text) in the selection text colour.
void HotText(std::string_view text, std::string_view right);

// Focus rectangle: 1-px dots every 2 px along the snapped rectangle's sides.
void DottedRect(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col);

// The text centred in the rectangle (not snapped).
void TextCenteredIn(ImDrawList* dl, ImVec2 min, ImVec2 max, std::string_view text, ImU32 col);

}  // namespace quev::ui
