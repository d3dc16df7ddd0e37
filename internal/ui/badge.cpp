// Verdict badge: a coloured sunken box around the verdict word.
#include "ui/badge.hpp"

#include "imgui.h"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"

namespace quev::ui {

void Badge(std::string_view level) {
  const char* text = "OK";
  ImU32 fg = rgba(0, 0, 0), bg = rgba(0, 192, 0);
  if (level == "ng") {
    text = "NG";
    fg = rgba(255, 255, 255);
    bg = rgba(255, 0, 0);
  } else if (level == "manual") {
    text = "MANUAL";
    bg = rgba(255, 216, 0);
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 ts = ImGui::CalcTextSize(text);
  const ImVec2 size(ts.x + 16, ts.y + 6);
  const ImVec2 end(at.x + size.x, at.y + size.y);
  FillRect(dl, at, end, bg);
  DrawEdge(dl, at, end, kEdgeSunken);
  dl->AddText(ImVec2(at.x + 8, at.y + 3), fg, text);
  ImGui::Dummy(size);
}

}  // namespace quev::ui
