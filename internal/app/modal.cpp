// Modal dialog frame, caption, close box and closing.
#include "app/modal.hpp"

#include <string>

#include "imgui_internal.h"
#include "ui/buttons.hpp"
#include "ui/primitives.hpp"
#include "ui/units.hpp"

namespace quev::app {

bool beginModal(const char* name, ImVec2 size, ImVec2 padding, ImGuiWindowFlags extra) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | extra;
  const bool open = ImGui::BeginPopupModal(name, nullptr, flags);
  ImGui::PopStyleVar();
  return open;
}

void modalFrame(std::string_view title) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
  ui::DrawEdge(dl, p, ImVec2(p.x + s.x, p.y + s.y), ui::kEdgePanel);
  ui::Caption(dl, ImVec2(p.x + 3, p.y + 3), ImVec2(p.x + s.x - 3, p.y + 3 + ui::sc(20)), title, true);
}

bool modalCloseBox(std::string_view id, bool enabled) {
  const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
  const ImVec2 back = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(p.x + s.x - 3 - ui::sc(18), p.y + 6));
  const bool pressed = ui::ButtonSized("x", id, ImVec2(ui::sc(16), ui::sc(14)), enabled);
  ImGui::SetCursorScreenPos(back);
  return pressed;
}

void closeModal(std::string_view name) {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr) return;
  if (g->CurrentWindow && (g->CurrentWindow->Flags & ImGuiWindowFlags_Modal) && g->CurrentWindow->Name == name) {
    ImGui::CloseCurrentPopup();
    return;
  }
  for (int i = 0; i < g->OpenPopupStack.Size; ++i) {
    const ImGuiWindow* w = g->OpenPopupStack[i].Window;
    if (w && w->Name == name) {
      ImGui::ClosePopupToLevel(i, true);
      return;
    }
  }
}

}  // namespace quev::app
