// The frame of the defect page's floating windows.
#include "app/defect/dialog_frame.hpp"

#include <string>

#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/primitives.hpp"
#include "ui/units.hpp"

namespace quev::app::defect {

dialogFrame beginDialog(const char* name, std::string_view title, std::string_view closeId) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 0));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings;
  dialogFrame f;
  f.shown = ImGui::Begin(name, nullptr, flags);
  ImGui::PopStyleVar();
  if (!f.shown) return f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  ui::DrawEdge(dl, pos, ImVec2(pos.x + size.x, pos.y + size.y), ui::kEdgePanel);
  const float capRight = pos.x + size.x - 3;
  ui::Caption(dl, ImVec2(pos.x + 3, pos.y + 3), ImVec2(capRight, pos.y + 3 + ui::sc(20)), title, true);
  ImGui::SetCursorScreenPos(ImVec2(capRight - ui::sc(18), pos.y + 6));
  f.closed = ui::ButtonSized("x", closeId, ImVec2(ui::sc(16), ui::sc(14)), true);
  return f;
}

bool beginDialogBody(const char* id) {
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  ImGui::SetCursorScreenPos(ImVec2(pos.x + ui::sc(10), pos.y + ui::sc(30)));
  return ImGui::BeginChild(id, ImVec2(size.x - ui::sc(20), size.y - ui::sc(40)), false);
}

}  // namespace quev::app::defect
