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

labelScope labelSection;

namespace {

// The widest label a section drew: this frame's so far and the last frame's, which lays out
// the rows drawn before the widest one. Kept in the window's storage, so it goes with the context.
float sectionLabelWidth(float w) {
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  // Seeded by the section's own identifier, never equal to it: the storage also holds the
  // section header's open state under that identifier.
  const ImGuiID seed = labelSection.window == win->ID && labelSection.key != 0 ? labelSection.key : win->ID;
  const ImGuiID key = ImHashStr("##label-column", 0, seed);
  ImGuiStorage& st = win->StateStorage;
  const int frame = ImGui::GetFrameCount();
  // By value: a reference into the storage dies when a later lookup inserts a key.
  const ImGuiID curKey = ImHashStr("cur", 0, key), atKey = ImHashStr("at", 0, key);
  float last = st.GetFloat(key, 0);
  float cur = st.GetFloat(curKey, 0);
  if (const int at = st.GetInt(atKey, -1); at != frame) {
    last = at == frame - 1 ? cur : std::max(last, cur);
    cur = 0;
    st.SetFloat(key, last);
    st.SetInt(atKey, frame);
  }
  cur = std::max(cur, w);
  st.SetFloat(curKey, cur);
  return std::max(last, cur);
}

// The longest start of text, cut at a character boundary, that fits width with "…" after it.
std::string cutLabel(std::string_view text, float width) {
  const std::string_view dots = "…";
  const float dotsW = ImGui::CalcTextSize(dots.data(), dots.data() + dots.size()).x;
  size_t keep = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    if (ImGui::CalcTextSize(text.data(), text.data() + i + n).x + dotsW > width) break;
    i += n;
    keep = i;
  }
  return std::string(text.substr(0, keep)) + std::string(dots);
}

}  // namespace

void labelColumn(std::string_view label) {
  ImGui::AlignTextToFramePadding();
  const auto t = detail::Range(label);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float textW = ImGui::CalcTextSize(t.b, t.e).x;
  const float section = ImGui::GetContentRegionAvail().x - groupInset;
  // The column is an offset from where SameLine measures (the window's or group's left edge),
  // and the label starts lead px after it (the window padding outside a group).
  const ImGuiWindow* win = ImGui::GetCurrentWindow();
  const float lead =
      win->DC.CursorPos.x - (win->Pos.x - win->Scroll.x + win->DC.GroupOffset.x + win->DC.ColumnsOffset.x);
  const float widest = sectionLabelWidth(lead + textW + spacing);
  const float column = std::max(labelWidth(), std::min(widest, lead + section * 0.5f));
  if (lead + textW + spacing <= column) {
    ImGui::TextUnformatted(t.b, t.e);
  } else {
    const std::string cut = cutLabel(label, column - lead - spacing);
    ImGui::TextUnformatted(cut.c_str());
    HoverTip(label);
  }
  ImGui::SameLine(column);
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 1 - groupInset);
}

}  // namespace quev::ui
