// The fixed windows of the frame: their flags, place and padding.
#pragma once

#include "imgui.h"
#include "imgui_internal.h"

namespace quev::app {

inline constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
inline constexpr ImGuiWindowFlags kBar = kFixed | ImGuiWindowFlags_NoScrollbar;
inline constexpr ImGuiWindowFlags kStrip = kBar | ImGuiWindowFlags_NoBackground;

// Sets the next window's place and size, whatever the user or the GUI did with it.
inline void place(float x, float y, float w, float h) {
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
}

// A fixed window whose background is the face colour the frame has painted under all of them at
// once (a software rasteriser pays for every layer): only its outline is drawn here, as its own
// background would have had it. A window asked for without a background gets no outline either;
// the thin menu bar keeps its own (its outline meets the bar's own drawing).
inline void beginPlain(const char* name, ImGuiWindowFlags flags) {
  const bool own = (flags & (ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_MenuBar)) != 0;
  ImGui::Begin(name, nullptr, own ? flags : flags | ImGuiWindowFlags_NoBackground);
  const float border = ImGui::GetStyle().WindowBorderSize;
  if (own || border <= 0) return;
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImVec2 max(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y);
  w->DrawList->PushClipRect(w->Pos, max, false);
  w->DrawList->AddRect(w->Pos, max, ImGui::GetColorU32(ImGuiCol_Border), w->WindowRounding, 0, border);
  w->DrawList->PopClipRect();
}

// A fixed window with its padding; end with endFixed.
inline void beginFixed(const char* name, ImGuiWindowFlags flags, ImVec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  beginPlain(name, flags);
}

inline void endFixed() {
  ImGui::End();
  ImGui::PopStyleVar();
}

}  // namespace quev::app
