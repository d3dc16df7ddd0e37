// Drawing primitives of the classic look.
#include "ui/primitives.hpp"

#include <cmath>
#include <iterator>

#include "ui/text_range.hpp"
#include "ui/theme.hpp"

namespace quev::ui {

float snap(float v) { return std::floor(v); }

void strip(ImDrawList* dl, float x0, float y0, float x1, float y1, ImU32 col) {
  if (x0 < x1 && y0 < y1) dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), col);
}

void ring(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 tl, ImU32 br) {
  const float x0 = min.x, y0 = min.y, x1 = max.x, y1 = max.y;
  strip(dl, x0, y0, x1, y0 + 1, tl);
  strip(dl, x0, y0 + 1, x0 + 1, y1 - 1, tl);
  strip(dl, x0, y1 - 1, x1, y1, br);
  strip(dl, x1 - 1, y0 + 1, x1, y1 - 1, br);
}

void FillRect(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col) {
  strip(dl, snap(min.x), snap(min.y), snap(max.x), snap(max.y), col);
}

namespace {

using PaletteColor = ImU32 ThemeColors::*;

// Top-left and bottom-right colours of the outer and the inner ring; no inner ring when null.
struct EdgeRings {
  PaletteColor outerTL, outerBR, innerTL, innerBR;
};

constexpr EdgeRings kEdgeRings[] = {
    {&ThemeColors::highlight, &ThemeColors::darkShadow, &ThemeColors::light, &ThemeColors::shadow},     // raised
    {&ThemeColors::shadow, &ThemeColors::highlight, &ThemeColors::darkShadow, &ThemeColors::light},     // sunken
    {&ThemeColors::darkShadow, &ThemeColors::darkShadow, &ThemeColors::shadow, &ThemeColors::shadow},   // pressed
    {&ThemeColors::shadow, &ThemeColors::highlight, nullptr, nullptr},                                  // thin sunken
    {&ThemeColors::shadow, &ThemeColors::shadow, &ThemeColors::highlight, &ThemeColors::highlight},     // etched
    {&ThemeColors::light, &ThemeColors::darkShadow, &ThemeColors::highlight, &ThemeColors::shadow},     // panel
};

}  // namespace

void DrawEdge(ImDrawList* dl, ImVec2 min, ImVec2 max, int kind) {
  const float x0 = snap(min.x), y0 = snap(min.y), x1 = snap(max.x), y1 = snap(max.y);
  if (x1 - x0 < 1 || y1 - y0 < 1 || kind < 0 || kind >= int(std::size(kEdgeRings))) return;
  const ThemeColors& p = themePalette;
  const EdgeRings& e = kEdgeRings[kind];
  if (kind == kEdgeEtched) {
    // A highlight ring one pixel down and right under a shadow ring.
    ring(dl, ImVec2(x0 + 1, y0 + 1), ImVec2(x1, y1), p.*e.innerTL, p.*e.innerBR);
    ring(dl, ImVec2(x0, y0), ImVec2(x1 - 1, y1 - 1), p.*e.outerTL, p.*e.outerBR);
    return;
  }
  ring(dl, ImVec2(x0, y0), ImVec2(x1, y1), p.*e.outerTL, p.*e.outerBR);
  if (e.innerTL != nullptr) ring(dl, ImVec2(x0 + 1, y0 + 1), ImVec2(x1 - 1, y1 - 1), p.*e.innerTL, p.*e.innerBR);
}

void ItemEdge(int kind) { DrawEdge(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), kind); }

void GradientBar(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 left, ImU32 right) {
  const ImVec2 a(snap(min.x), snap(min.y)), b(snap(max.x), snap(max.y));
  if (a.x < b.x && a.y < b.y) dl->AddRectFilledMultiColor(a, b, left, right, right, left);
}

void Caption(ImDrawList* dl, ImVec2 min, ImVec2 max, std::string_view title, bool active) {
  const ThemeColors& p = themePalette;
  if (active) {
    GradientBar(dl, min, max, p.caption, p.captionGradient);
  } else {
    GradientBar(dl, min, max, p.shadow, p.face);
  }
  if (title.empty()) return;
  const char* b = title.data();
  const char* e = b + title.size();
  const float th = ImGui::CalcTextSize(b, e).y;
  const ImVec2 at(min.x + 3, min.y + (max.y - min.y - th) * 0.5f);
  dl->AddText(at, p.captionText, b, e);
  dl->AddText(ImVec2(at.x + 1, at.y), p.captionText, b, e);
}

void HotText(std::string_view text, std::string_view right) {
  if (!ImGui::IsItemHovered()) return;
  const ThemeColors& p = themePalette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  FillRect(dl, min, max, p.selection);
  const float pad = ImGui::GetStyle().FramePadding.x;
  if (!text.empty()) {
    const float th = ImGui::CalcTextSize(text.data(), text.data() + text.size()).y;
    const float y = min.y + (max.y - min.y - th) * 0.5f;
    dl->AddText(ImVec2(min.x + pad + 2, y), p.selectionText, text.data(), text.data() + text.size());
  }
  if (!right.empty()) {
    const ImVec2 rs = ImGui::CalcTextSize(right.data(), right.data() + right.size());
    dl->AddText(ImVec2(max.x - pad - rs.x, min.y + (max.y - min.y - rs.y) * 0.5f), p.selectionText, right.data(),
                right.data() + right.size());
  }
}

void DottedRect(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col) {
  const float x0 = snap(min.x), y0 = snap(min.y), x1 = snap(max.x), y1 = snap(max.y);
  if (!std::isfinite(x0 + y0 + x1 + y1)) return;
  // Counted loops: stepping a large float by 2 could stall, and no screen needs more dots.
  auto dots = [](float a, float b) { return a < b && b - a < 1e6f ? int((b - a + 1) / 2) : 0; };
  for (int i = 0, n = dots(x0, x1); i < n; ++i) {
    const float x = x0 + 2.0f * float(i);
    strip(dl, x, y0, x + 1, y0 + 1, col);
    strip(dl, x, y1 - 1, x + 1, y1, col);
  }
  for (int i = 0, n = dots(y0, y1); i < n; ++i) {
    const float y = y0 + 2.0f * float(i);
    strip(dl, x0, y, x0 + 1, y + 1, col);
    strip(dl, x1 - 1, y, x1, y + 1, col);
  }
}

void TextCenteredIn(ImDrawList* dl, ImVec2 min, ImVec2 max, std::string_view text, ImU32 col) {
  if (text.empty()) return;
  const char* b = text.data();
  const char* e = b + text.size();
  const ImVec2 ts = ImGui::CalcTextSize(b, e);
  dl->AddText(ImVec2(min.x + (max.x - min.x - ts.x) * 0.5f, min.y + (max.y - min.y - ts.y) * 0.5f), col, b, e);
}

}  // namespace quev::ui
