// Text widgets and the label column.
#include "ui/labels.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "imgui_internal.h"

#include "ui/text_range.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/wrap.hpp"

namespace quev::ui {

float groupInset = 0;

float labelWidth() { return sc(112); }

std::string F(int decimals, double value) {
  if (!std::isfinite(value)) return "—";
  char buf[400];  // the largest double in fixed form with 17 decimals fits
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
  return std::string(buf, r.ptr);
}

void wrappedColored(std::string_view text, const ImVec4& col) { wrappedColored(text, col, 0); }

void wrappedColored(std::string_view text, const ImVec4& col, float wrapX) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  ImGui::PushTextWrapPos(wrapX);  // still breaks a single run wider than the line
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::CalcWrapWidthForPos(at, wrapX);
  const std::string lines = WrapText(ImGui::GetFont(), ImGui::GetFontSize(), text, width);
  // A log (copy to clipboard, tests) gets the text as written, not the breaks put in for display.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool logging = g.LogEnabled;
  g.LogEnabled = false;
  const auto t = detail::Range(lines);
  ImGui::TextUnformatted(t.b, t.e);
  g.LogEnabled = logging;
  if (logging) {
    const auto o = detail::Range(text);
    ImGui::LogRenderedText(&at, o.b, o.e);
  }
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void Note(std::string_view text) { wrappedColored(text, themePalette.textDim); }

void Warn(std::string_view text) { wrappedColored(text, themePalette.textWarn); }

float NoteHeight(std::string_view text) {
  const float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), 0);
  const std::string lines = WrapText(ImGui::GetFont(), ImGui::GetFontSize(), text, width);
  const auto t = detail::Range(lines);
  // The library still breaks a run wider than the line, as it does when drawing.
  return ImGui::CalcTextSize(t.b, t.e, false, width).y + ImGui::GetStyle().ItemSpacing.y;
}

void HoverTip(std::string_view text) {
  if (text.empty() || !ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(sc(320));
  const auto t = detail::Range(text);
  ImGui::TextUnformatted(t.b, t.e);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void labelColumn(std::string_view label) {
  ImGui::AlignTextToFramePadding();
  const auto t = detail::Range(label);
  ImGui::TextUnformatted(t.b, t.e);
  ImGui::SameLine(labelWidth());
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 1 - groupInset);
}

}  // namespace quev::ui
