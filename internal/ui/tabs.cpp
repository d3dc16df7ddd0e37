// Tab strips and sub-tab strips.
#include "ui/tabs.hpp"

#include <algorithm>
#include <vector>

#include "ui/primitives.hpp"
#include "ui/text_range.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_ids.hpp"

namespace quev::ui {
namespace {

float textWidth(std::string_view s) {
  const auto t = detail::Range(s);
  return ImGui::CalcTextSize(t.b, t.e).x;
}

std::string buttonID(std::string_view id, size_t i) {
  return std::string(ids::kField) + std::string(id) + std::to_string(i);
}

struct Rect {
  ImVec2 min, max;
};

}  // namespace

int TabStrip(std::string_view id, std::span<const std::string> captions, int active) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float h = ImGui::GetFrameHeight() + 4;
  int clicked = -1;
  std::vector<Rect> rects;
  rects.reserve(captions.size());
  float x = start.x;
  for (size_t i = 0; i < captions.size(); ++i) {
    ImGui::SetCursorScreenPos(ImVec2(x, start.y));
    if (ImGui::InvisibleButton(buttonID(id, i).c_str(), ImVec2(textWidth(captions[i]) + sc(24), h))) {
      clicked = int(i);
    }
    rects.push_back({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    x = rects.back().max.x + 2;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& p = themePalette;
  const ImU32 text = TextColor();
  // Inactive tabs first, so the raised active tab overlaps its neighbours.
  for (size_t i = 0; i < rects.size(); ++i) {
    if (int(i) == active) continue;
    const float x0 = rects[i].min.x, y0 = rects[i].min.y, x1 = rects[i].max.x, y1 = rects[i].max.y;
    FillRect(dl, ImVec2(x0, y0 + 2), ImVec2(x1, y1), p.face);
    DrawEdge(dl, ImVec2(x0, y0 + 2), ImVec2(x1, y1 + 2), kEdgeRaised);
    FillRect(dl, ImVec2(x0 + 2, y1 - 1), ImVec2(x1 - 2, y1 + 2), p.face);
    TextCenteredIn(dl, ImVec2(x0, y0 + 2), ImVec2(x1, y1), captions[i], text);
  }
  if (active >= 0 && size_t(active) < rects.size()) {
    const Rect& r = rects[size_t(active)];
    const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
    FillRect(dl, ImVec2(x0 - 2, y0 - 2), ImVec2(x1 + 2, y1 + 2), p.face);
    DrawEdge(dl, ImVec2(x0 - 2, y0 - 2), ImVec2(x1 + 2, y1 + 4), kEdgeRaised);
    FillRect(dl, ImVec2(x0, y1 - 1), ImVec2(x1, y1 + 4), p.face);
    TextCenteredIn(dl, ImVec2(x0, y0 - 1), ImVec2(x1, y1 - 1), captions[size_t(active)], text);
  }
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + h + 2));
  ImGui::Dummy(ImVec2(0, 0));
  return clicked;
}

int SubTabStrip(std::string_view id, std::span<const SubTabItem> items, int active, std::string_view note) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float h = ImGui::GetFrameHeight() + 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& p = themePalette;
  const ImU32 text = TextColor();
  int clicked = -1;
  float x = start.x, right = start.x;
  for (size_t i = 0; i < items.size(); ++i) {
    const SubTabItem& it = items[i];
    const float lw = textWidth(it.Label);
    ImGui::SetCursorScreenPos(ImVec2(x, start.y));
    if (ImGui::InvisibleButton(buttonID(id, i).c_str(), ImVec2(std::max(sc(96), lw + sc(24)), h))) {
      clicked = int(i);
    }
    const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
    const bool on = int(i) == active;
    FillRect(dl, mn, mx, on ? p.light : p.face);
    DrawEdge(dl, mn, mx, on ? kEdgePressed : kEdgeRaised);
    const float d = on ? 1.0f : 0.0f;
    const ImVec2 a(mn.x + d, mn.y + d), b(mx.x + d, mx.y + d);
    if (it.Color != 0) {
      const float side = 0.6f * h, gap = sc(6);
      const float cx = a.x + (b.x - a.x - (side + gap + lw)) * 0.5f;
      const float sy = a.y + (b.y - a.y - side) * 0.5f;
      const ImVec2 s0(cx, sy), s1(cx + side, sy + side);
      FillRect(dl, s0, s1, it.Color);
      ring(dl, ImVec2(snap(s0.x), snap(s0.y)), ImVec2(snap(s1.x), snap(s1.y)), p.darkShadow, p.darkShadow);
      if (!it.Label.empty()) {
        const float th = ImGui::CalcTextSize(it.Label.c_str()).y;
        dl->AddText(ImVec2(cx + side + gap, a.y + (b.y - a.y - th) * 0.5f), text, it.Label.c_str());
      }
    } else {
      TextCenteredIn(dl, a, b, it.Label, text);
    }
    right = mx.x;
    x = right + sc(4);
  }
  if (!note.empty()) {
    const auto t = detail::Range(note);
    const float nx = right + sc(12);
    const float limit = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const float th = ImGui::CalcTextSize(t.b, t.e).y;
    dl->PushClipRect(ImVec2(nx, start.y), ImVec2(std::max(nx, limit), start.y + h), true);
    dl->AddText(ImVec2(nx, start.y + (h - th) * 0.5f), ImGui::ColorConvertFloat4ToU32(p.textDim), t.b, t.e);
    dl->PopClipRect();
  }
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + h + sc(2)));
  ImGui::Dummy(ImVec2(0, 0));
  return clicked;
}

}  // namespace quev::ui
