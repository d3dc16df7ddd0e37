// The fixed windows of the frame: their flags, place and padding.
#pragma once

#include "imgui.h"

namespace quev::app {

// No background of their own: the frame paints the face colour (their background colour) under
// them all at once, and a software rasteriser pays for every layer.
inline constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                           ImGuiWindowFlags_NoBackground;
inline constexpr ImGuiWindowFlags kBar = kFixed | ImGuiWindowFlags_NoScrollbar;
inline constexpr ImGuiWindowFlags kStrip = kBar;

// Sets the next window's place and size, whatever the user or the GUI did with it.
inline void place(float x, float y, float w, float h) {
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
}

// A fixed window with its padding; end with ImGui::End and ImGui::PopStyleVar.
inline void beginFixed(const char* name, ImGuiWindowFlags flags, ImVec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::Begin(name, nullptr, flags);
}

inline void endFixed() {
  ImGui::End();
  ImGui::PopStyleVar();
}

}  // namespace quev::app
