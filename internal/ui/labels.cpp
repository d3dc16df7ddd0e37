// Text widgets and the label column.
#include "ui/labels.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "ui/text_range.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"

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
  ImGui::PushTextWrapPos(wrapX);
  const auto t = detail::Range(text);
  ImGui::TextUnformatted(t.b, t.e);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void Note(std::string_view text) { wrappedColored(text, themePalette.textDim); }

void Warn(std::string_view text) { wrappedColored(text, themePalette.textWarn); }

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
