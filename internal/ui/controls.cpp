// Section headers, check boxes, drop-downs and text fields.
#include "ui/controls.hpp"

#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_ids.hpp"

namespace quev::ui {
namespace {

std::string join(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}

bool section(std::string_view caption, std::string_view id, ImGuiTreeNodeFlags flags) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + sc(2));
  const ImVec4 face = PaletteVec4(themePalette.face);
  ImGui::PushStyleColor(ImGuiCol_Header, face);
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, face);
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, face);
  const bool open = ImGui::CollapsingHeader(join(caption, ids::kSection, id).c_str(), flags);
  ImGui::PopStyleColor(3);
  labelSection = {ImGui::GetCurrentWindow()->ID, ImGui::GetItemID()};
  ItemEdge(kEdgeRaised);
  return open;
}

}  // namespace

bool Section(std::string_view caption, std::string_view id) {
  return section(caption, id, ImGuiTreeNodeFlags_DefaultOpen);
}

bool SectionClosed(std::string_view caption, std::string_view id) { return section(caption, id, 0); }

bool Check(std::string_view caption, std::string_view id, bool& value) {
  const bool changed = ImGui::Checkbox(join(caption, ids::kCheck, id).c_str(), &value);
  const ImVec2 mn = ImGui::GetItemRectMin();
  const float fh = ImGui::GetFrameHeight();
  DrawEdge(ImGui::GetWindowDrawList(), mn, ImVec2(mn.x + fh, mn.y + fh), kEdgeSunken);
  return changed;
}

namespace {

bool comboList(std::string_view label, std::string_view id, int& index, std::span<const std::string> items,
               bool sameCounts) {
  labelColumn(label);
  const bool inRange = index >= 0 && size_t(index) < items.size();
  const char* preview = inRange ? items[size_t(index)].c_str() : "";
  // The closed box's rectangle, taken before an open list becomes the last item.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 end(at.x + ImGui::CalcItemWidth(), at.y + ImGui::GetFrameHeight());
  bool changed = false;
  if (ImGui::BeginCombo(join(ids::kField, id).c_str(), preview)) {
    for (size_t i = 0; i < items.size(); ++i) {
      const bool current = int(i) == index;
      if (ImGui::Selectable(join(items[i], ids::kField, std::to_string(i)).c_str(), current) &&
          (sameCounts || !current)) {
        index = int(i);
        changed = true;
      }
      if (current) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  DrawEdge(ImGui::GetWindowDrawList(), at, end, kEdgeSunken);
  return changed;
}

}  // namespace

bool Combo(std::string_view label, std::string_view id, int& index, std::span<const std::string> items) {
  return comboList(label, id, index, items, false);
}

bool ComboPick(std::string_view label, std::string_view id, int& index, std::span<const std::string> items) {
  return comboList(label, id, index, items, true);
}

bool InputText(std::string_view label, std::string_view id, std::string& text, std::string_view hint) {
  labelColumn(label);
  const bool changed =
      ImGui::InputTextWithHint(join(ids::kField, id).c_str(), std::string(hint).c_str(), &text);
  ItemEdge(kEdgeSunken);
  return changed;
}

}  // namespace quev::ui
