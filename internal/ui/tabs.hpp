// Property-sheet tab strips and segmented sub-tab strips.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "imgui.h"

namespace quev::ui {

// One segment of a sub-tab strip; Color 0 draws no swatch.
struct SubTabItem {
  std::string Label;
  ImU32 Color = 0;
};

// Classic tabs left to right, the active one raised above the others (an index out of range
// shows every tab inactive). Returns the tab clicked this frame, else -1.
int TabStrip(std::string_view id, std::span<const std::string> captions, int active);

// Segmented buttons, the active one pressed in, with optional colour swatches and a dim note
// after the last segment. Returns the segment clicked this frame, else -1.
int SubTabStrip(std::string_view id, std::span<const SubTabItem> items, int active, std::string_view note);

}  // namespace quev::ui
