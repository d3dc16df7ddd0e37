// Trackbar sliders and their numeric fields.
#include "ui/sliders.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "common/flags.hpp"
#include "common/format.hpp"
#include "common/utf8.hpp"
#include "imgui.h"
#include "ui/labels.hpp"
#include "ui/focus.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_ids.hpp"

namespace quev::ui {

std::set<std::string, std::less<>> sliderEditing;

namespace {

// Well defined for min > max too (gives max or min), unlike std::clamp.
double clampTo(double v, double min, double max) { return v < min ? min : v > max ? max : v; }

double settle(double v, double min, double max, bool integer) {
  v = clampTo(v, min, max);
  return integer ? std::round(v) : v;  // half away from zero
}

// The value as text: integers rounded, others with the format; without a format the field
// shows the exact value and the read-out two decimals.
std::string valueText(double v, const char* format, bool integer, bool exact) {
  if (!std::isfinite(v)) return F(2, v);
  if (integer) return std::to_string(std::lround(v));
  if (format == nullptr || *format == 0) return exact ? common::FormatReal(v) : F(2, v);
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A finite number, or nothing when the text does not parse.
std::optional<double> parseNumber(std::string_view s) {
  auto v = common::ParseReal(common::Trim(s));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v;
}

// A single-line numeric field over a copy of the value; true with the typed text when it
// reports (on Enter, or on every edit).
bool numberField(const std::string& id, double value, const char* format, bool integer, bool onEnter,
                 std::string& typed) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s", valueText(value, format, integer, true).c_str());
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CharsScientific;
  if (onEnter) flags |= ImGuiInputTextFlags_EnterReturnsTrue;
  const bool reported = ImGui::InputText(id.c_str(), buf, sizeof buf, flags);
  typed = buf;
  return reported;
}

double positionOf(double value, double min, double max) {
  if (!(min < max)) return 0;
  const double p = (value - min) / (max - min);
  return std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
}

// Applies a trackbar move; true when the value changed.
bool applyMove(double& value, double min, double max, double pos, bool integer) {
  double v = min + pos * (max - min);
  if (integer) v = std::round(v);
  if (v == value) return false;
  value = v;
  return true;
}

bool editField(std::string_view id, double& value, double min, double max, const char* format, bool integer,
               float avail, float extraWidth) {
  ImGui::SetNextItemWidth(avail - groupInset - extraWidth);
  ImGui::SetKeyboardFocusHere();
  std::string typed;
  const bool enter =
      numberField(std::string(ids::kField) + std::string(id) + std::string(ids::kSliderEdit), value,
                  format, integer, true, typed);
  ItemEdge(kEdgeSunken);
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  // The library keeps a field's navigation focus after a click elsewhere in the same window, so
  // a click outside the field counts as a click away too.
  const bool clicked = ImGui::IsMouseClicked(0);
  const bool clickedAway =
      clicked && ((!ImGui::IsItemActive() && !ImGui::IsItemFocused()) ||
                  !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem));
  if (enter || escape || clickedAway) {
    auto it = sliderEditing.find(id);
    if (it != sliderEditing.end()) sliderEditing.erase(it);
  }
  if (!enter || escape) return false;
  auto v = parseNumber(typed);
  if (!v) return false;
  const double nv = settle(*v, min, max, integer);
  if (nv == value) return false;
  value = nv;
  return true;
}

}  // namespace

std::pair<bool, double> trackbar(std::string_view id, double position, float width, float height) {
  const std::string bid = std::string(ids::kTrackbar) + std::string(id);
  // The library refuses a zero-sized button.
  ImGui::InvisibleButton(bid.c_str(), ImVec2(width >= 1 ? width : 1, height >= 1 ? height : 1));
  const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
  const float thumbW = sc(11), half = sc(5.5f);
  const float thumbH = std::min(mx.y - mn.y, sc(22));
  const double travel = std::max(1.0, double(mx.x - mn.x) - thumbW);
  const bool held = ImGui::IsItemActive();
  bool moved = false;
  if (held) {
    double p = (double(ImGui::GetIO().MousePos.x) - mn.x - half) / travel;
    p = std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
    if (p != position) {
      moved = true;
      position = p;
    }
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cy = (mn.y + mx.y) * 0.5f;
  const float groove = sc(4);
  DrawEdge(dl, ImVec2(mn.x + half - 1, cy - groove * 0.5f), ImVec2(mx.x - half + 1, cy + groove * 0.5f),
           kEdgeSunken);
  const double shown = std::isnan(position) ? 0 : std::clamp(position, 0.0, 1.0);
  const float tx = mn.x + float(travel * shown);
  const ImVec2 t0(tx, cy - thumbH * 0.5f), t1(tx + thumbW, cy + thumbH * 0.5f);
  FillRect(dl, t0, t1, themePalette.face);
  DrawEdge(dl, t0, t1, held ? kEdgePressed : kEdgeRaised);
  if (detail::KeyboardFocused()) DottedRect(dl, mn, mx, TextColor());
  return {moved, position};
}

bool sliderCore(std::string_view label, std::string_view id, double& value, double min, double max,
                const char* format, bool integer, float extraWidth) {
  labelColumn(label);
  const float avail = ImGui::GetContentRegionAvail().x;
  if (sliderEditing.contains(id)) return editField(id, value, min, max, format, integer, avail, extraWidth);
  const ImGuiStyle& st = ImGui::GetStyle();
  const float readoutW = sc(58);
  const float track = std::max(sc(40), avail - readoutW - st.ItemSpacing.x - extraWidth - groupInset);
  auto [moved, pos] = trackbar(id, positionOf(value, min, max), track, ImGui::GetFrameHeight());
  if (ImGui::IsItemActivated() && ImGui::GetIO().KeyCtrl) {
    sliderEditing.emplace(id);
    moved = false;
  }
  ImGui::SameLine();
  const std::string text = valueText(value, format, integer, false);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float tw = ImGui::CalcTextSize(text.c_str()).x;
  ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + std::max(0.0f, readoutW - tw), at.y + st.FramePadding.y),
                                      TextColor(), text.c_str());
  ImGui::Dummy(ImVec2(readoutW, ImGui::GetFrameHeight()));
  if (!moved) return false;
  const bool changed = applyMove(value, min, max, pos, integer);
  return changed;
}

bool sliderFieldCore(std::string_view label, std::string_view id, double& value, double min, double max,
                     bool integer, float extraWidth) {
  labelColumn(label);
  const float avail = ImGui::GetContentRegionAvail().x;
  const float track = std::max(sc(40), avail - extraWidth - ImGui::GetStyle().ItemSpacing.x - groupInset);
  auto [moved, pos] = trackbar(id, positionOf(value, min, max), track, ImGui::GetFrameHeight());
  return moved && applyMove(value, min, max, pos, integer);
}

bool SliderF64(std::string_view label, std::string_view id, double& value, double min, double max,
               const char* format) {
  return sliderCore(label, id, value, min, max, format, false, 0);
}

bool SliderInt(std::string_view label, std::string_view id, int& value, int min, int max) {
  double v = value;
  if (!sliderCore(label, id, v, min, max, "%d", true, 0)) return false;
  value = int(v);
  return true;
}

namespace {

// Text typed into a slider's field and not yet applied, by field identifier; a field leaves it
// only when it loses the keyboard.
std::map<std::string, std::string, std::less<>> pendingText;

bool sliderInput(std::string_view label, std::string_view id, double& value, double min, double max,
                 const char* format, bool integer) {
  const float fieldW = sc(64);
  bool changed = sliderFieldCore(label, id, value, min, max, integer, fieldW);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(fieldW);
  std::string typed;
  const std::string fid = std::string(ids::kField) + std::string(id) + std::string(ids::kSliderInput);
  const bool edited = numberField(fid, value, format, integer, false, typed);
  ItemEdge(kEdgeSunken);
  // A value applies when the field is left (Enter, Tab, a click elsewhere), never per
  // keystroke: passing through "1" on the way to "125" would drag a coupled limit with it and
  // start a run each time. Escape gives the old text back.
  if (ImGui::IsItemActive()) {
    pendingText[fid] = typed;
    return changed;
  }
  if (!ImGui::IsItemDeactivated()) return changed;
  auto it = pendingText.find(fid);
  // Left in the frame of the key (Enter) the text is this frame's; left by Tab or a click it is
  // the one the last active frame saw.
  std::string text = edited ? typed : it != pendingText.end() ? it->second : std::string();
  if (it != pendingText.end()) pendingText.erase(it);
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) return changed;
  if (auto v = parseNumber(text)) {
    const double nv = settle(*v, min, max, integer);
    if (nv != value) {
      value = nv;
      changed = true;
    }
  }
  return changed;
}

}  // namespace

bool SliderInputF64(std::string_view label, std::string_view id, double& value, double min, double max,
                    const char* format) {
  return sliderInput(label, id, value, min, max, format, false);
}

bool SliderInputInt(std::string_view label, std::string_view id, int& value, int min, int max) {
  double v = value;
  if (!sliderInput(label, id, v, min, max, "%d", true)) return false;
  value = int(v);
  return true;
}

}  // namespace quev::ui
