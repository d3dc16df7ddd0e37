// Push buttons, tool buttons and separators.
#include "ui/buttons.hpp"

#include <algorithm>
#include <string>

#include "ui/focus.hpp"
#include "ui/primitives.hpp"
#include "ui/text_range.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_ids.hpp"

namespace quev::ui {
namespace {

ImVec2 textSize(std::string_view s) {
  const auto t = detail::Range(s);
  return ImGui::CalcTextSize(t.b, t.e);
}

std::string idOf(std::string_view prefix, std::string_view id) { return std::string(prefix) + std::string(id); }

}  // namespace

float ButtonWidth(std::string_view caption) { return std::max(sc(75), textSize(caption).x + sc(24)); }

bool Button(std::string_view caption, std::string_view id) {
  return ButtonSized(caption, id, ImVec2(ButtonWidth(caption), ImGui::GetFrameHeight() + 2), true);
}

bool ButtonSized(std::string_view caption, std::string_view id, ImVec2 size, bool enabled) {
  if (size.x == 0) size.x = ButtonWidth(caption);
  if (size.y == 0) size.y = ImGui::GetFrameHeight() + 2;
  const bool clicked = ImGui::InvisibleButton(idOf(ids::kButton, id).c_str(), size);
  const bool held = enabled && ImGui::IsItemActive();
  const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& p = themePalette;
  FillRect(dl, mn, mx, p.face);
  DrawEdge(dl, mn, mx, held ? kEdgePressed : kEdgeRaised);
  if (enabled) {
    const ImVec2 d(held ? 1.0f : 0.0f, held ? 1.0f : 0.0f);
    TextCenteredIn(dl, ImVec2(mn.x + d.x, mn.y + d.y), ImVec2(mx.x + d.x, mx.y + d.y), caption, TextColor());
    if (detail::KeyboardFocused()) DottedRect(dl, ImVec2(mn.x + 4, mn.y + 4), ImVec2(mx.x - 4, mx.y - 4), TextColor());
  } else {
    TextCenteredIn(dl, ImVec2(mn.x + 1, mn.y + 1), ImVec2(mx.x + 1, mx.y + 1), caption, p.disabledEngrave);
    TextCenteredIn(dl, mn, mx, caption, p.disabledText);
  }
  return clicked && enabled;
}

void WrapSameLine(std::string_view caption) {
  const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + ButtonWidth(caption);
  const float limit = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (right <= limit) ImGui::SameLine();
}

float ToolFace(ImDrawList* dl, ImVec2 mn, ImVec2 mx, bool down) {
  const ThemeColors& p = themePalette;
  FillRect(dl, mn, mx, down ? p.light : p.face);
  DrawEdge(dl, mn, mx, down ? kEdgePressed : kEdgeRaised);
  return down ? 1.0f : 0.0f;
}

bool ToolButton(std::string_view caption, std::string_view id, bool down) {
  const ImVec2 size(ButtonWidth(caption), ImGui::GetFrameHeight() + 2);
  const bool clicked = ImGui::InvisibleButton(idOf(ids::kTool, id).c_str(), size);
  const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float d = ToolFace(dl, mn, mx, down);
  TextCenteredIn(dl, ImVec2(mn.x + d, mn.y + d), ImVec2(mx.x + d, mx.y + d), caption, TextColor());
  return clicked;
}

void ToolbarSeparator() {
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float h = ImGui::GetFrameHeight();
  ImGui::Dummy(ImVec2(6, h));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  strip(dl, at.x + 2, at.y, at.x + 3, at.y + h, themePalette.shadow);
  strip(dl, at.x + 3, at.y, at.x + 4, at.y + h, themePalette.highlight);
}

}  // namespace quev::ui
