// Etched group boxes.
#include "ui/groupbox.hpp"

#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/labels.hpp"
#include "ui/primitives.hpp"
#include "ui/text_range.hpp"
#include "ui/theme.hpp"
#include "ui/widget_ids.hpp"

namespace quev::ui {

inline constexpr float kGroupInset = 10;

void GroupBox(std::string_view title, std::string_view id, const std::function<void()>& body) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float x = start.x, y = start.y;
  const float w = ImGui::GetContentRegionAvail().x;
  const float top = y + ImGui::GetTextLineHeight() * 0.5f;
  ImGui::SetCursorScreenPos(ImVec2(x + 8, top + 8));
  ImGui::PushID((std::string(ids::kGroupScope) + std::string(id)).c_str());
  ImGui::BeginGroup();
  const float saved = groupInset;
  const labelScope savedSection = labelSection;
  groupInset = kGroupInset;
  labelSection = {ImGui::GetCurrentWindow()->ID, ImGui::GetID("##labels")};
  if (body) body();
  groupInset = saved;
  labelSection = savedSection;
  ImGui::EndGroup();
  ImGui::PopID();
  const float bottom = ImGui::GetItemRectMax().y;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawEdge(dl, ImVec2(x, top), ImVec2(x + w, bottom + 8), kEdgeEtched);
  const auto t = detail::Range(title);
  const float tw = ImGui::CalcTextSize(t.b, t.e).x;
  FillRect(dl, ImVec2(x + 8, top - 1), ImVec2(x + 14 + tw, top + 1), themePalette.face);
  if (!title.empty()) dl->AddText(ImVec2(x + 10, y), TextColor(), t.b, t.e);
  ImGui::SetCursorScreenPos(ImVec2(x, bottom + 14));
  ImGui::Dummy(ImVec2(w, 0));
}

}  // namespace quev::ui
