// Tool palette: four selection tools and the focus-view button in a raised panel.
#include "ui/palette.hpp"

#include <cmath>
#include <string>

#include "ui/buttons.hpp"
#include "ui/primitives.hpp"
#include "ui/theme.hpp"
#include "ui/viewer.hpp"

namespace quev::ui {
namespace {

constexpr float kIconInset = 8;
constexpr float kIconLine = 1.5f;
constexpr float kPi = 3.14159265358979323846f;

struct ToolEntry {
  const char* name;
  PaletteTool tool;
};
constexpr ToolEntry kTools[] = {
    {"pick", PalettePick}, {"rect", PaletteRect}, {"ellipse", PaletteEllipse}, {"polygon", PalettePolygon}};

void Tooltip(const std::string& text) {
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.c_str());
  ImGui::EndTooltip();
}

std::string Text(const PaletteContext& c, std::string_view key) { return c.T ? c.T(key) : std::string(key); }

}  // namespace

void dashLine(ImDrawList* dl, float x0, float y0, float x1, float y1, ImU32 col, float thickness) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0) || !std::isfinite(len)) return;
  const float ux = dx / len, uy = dy / len;
  for (float s = 0; s < len; s += 10) {
    const float e = std::min(s + 6, len);
    dl->AddLine(ImVec2(x0 + ux * s, y0 + uy * s), ImVec2(x0 + ux * e, y0 + uy * e), col, thickness);
  }
}

void drawPaletteIcon(ImDrawList* dl, ImVec2 min, ImVec2 max, PaletteTool tool, ImU32 col, float offset) {
  const float x0 = min.x + kIconInset + offset, x1 = max.x - kIconInset + offset;
  const float y0 = min.y + kIconInset + offset, y1 = max.y - kIconInset + offset;
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float rx = (x1 - x0) * 0.5f, ry = (y1 - y0) * 0.5f;
  switch (tool) {
    case PalettePick:
      dl->AddTriangleFilled(ImVec2(x0, y0), ImVec2(x0, y1), ImVec2(x1, cy), col);
      dl->AddLine(ImVec2(cx, cy), ImVec2(x1, y1), col, kIconLine);
      break;
    case PaletteRect:
      dashLine(dl, x0, y0, x1, y0, col, kIconLine);
      dashLine(dl, x1, y0, x1, y1, col, kIconLine);
      dashLine(dl, x1, y1, x0, y1, col, kIconLine);
      dashLine(dl, x0, y1, x0, y0, col, kIconLine);
      break;
    case PaletteEllipse: {
      constexpr int kSegments = 24;
      for (int k = 0; k < kSegments; ++k) {
        const float a0 = 2 * kPi * k / kSegments, a1 = 2 * kPi * (k + 1) / kSegments;
        dl->AddLine(ImVec2(cx + rx * std::cos(a0), cy + ry * std::sin(a0)),
                    ImVec2(cx + rx * std::cos(a1), cy + ry * std::sin(a1)), col, kIconLine);
      }
      break;
    }
    case PalettePolygon: {
      ImVec2 v[5];
      for (int k = 0; k < 5; ++k) {
        const float a = 2 * kPi * k / 5 - kPi / 2;
        v[k] = ImVec2(cx + rx * std::cos(a), cy + ry * std::sin(a));
      }
      for (int k = 0; k < 5; ++k) dl->AddLine(v[k], v[(k + 1) % 5], col, kIconLine);
      for (const ImVec2& p : v) dl->AddRectFilled(ImVec2(p.x - 1.5f, p.y - 1.5f), ImVec2(p.x + 1.5f, p.y + 1.5f), col);
      break;
    }
    default: {
      // Four corner brackets.
      constexpr float kArm = 5;
      dl->AddLine(ImVec2(x0, y0), ImVec2(x0 + kArm, y0), col, kIconLine);
      dl->AddLine(ImVec2(x0, y0), ImVec2(x0, y0 + kArm), col, kIconLine);
      dl->AddLine(ImVec2(x1, y0), ImVec2(x1 - kArm, y0), col, kIconLine);
      dl->AddLine(ImVec2(x1, y0), ImVec2(x1, y0 + kArm), col, kIconLine);
      dl->AddLine(ImVec2(x0, y1), ImVec2(x0 + kArm, y1), col, kIconLine);
      dl->AddLine(ImVec2(x0, y1), ImVec2(x0, y1 - kArm), col, kIconLine);
      dl->AddLine(ImVec2(x1, y1), ImVec2(x1 - kArm, y1), col, kIconLine);
      dl->AddLine(ImVec2(x1, y1), ImVec2(x1, y1 - kArm), col, kIconLine);
      break;
    }
  }
}

bool paletteButton(std::string_view id, PaletteTool tool, bool active, bool enabled) {
  const std::string label = "##" + std::string(id);
  const bool clicked = ImGui::InvisibleButton(label.c_str(), ImVec2(kPaletteButton, kPaletteButton));
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = themePalette;
  const float offset = ToolFace(dl, min, max, active);
  if (enabled) {
    drawPaletteIcon(dl, min, max, tool, TextColor(), offset);
  } else {
    drawPaletteIcon(dl, min, max, tool, t.highlight, offset + 1);
    drawPaletteIcon(dl, min, max, tool, t.shadow, offset);
  }
  return enabled && clicked;
}

void drawPalette(const Viewer& v, const PaletteContext& c) {
  if (c.hider != nullptr && c.hider->HidePalette()) return;
  const Viewer::CanvasRect canvas = v.Canvas();
  if (canvas.Size.x < kPaletteMinCanvasW || canvas.Size.y < kPaletteMinCanvasH) return;

  ImGui::SetCursorScreenPos(ImVec2(canvas.Origin.x + canvas.Size.x - 50, canvas.Origin.y + 8));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
  const bool open = ImGui::BeginChild("##palette", ImVec2(kPaletteW, kPaletteH), false,
                                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                          ImGuiWindowFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleVar();
  if (open) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 2));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 max(min.x + ImGui::GetWindowSize().x, min.y + ImGui::GetWindowSize().y);
    FillRect(dl, min, max, themePalette.face);
    DrawEdge(dl, min, max, kEdgePanel);

    for (const ToolEntry& e : kTools) {
      const bool supported = c.host != nullptr && c.host->PaletteSupports(e.tool);
      const bool active = supported && c.host->PaletteTool() == e.tool;
      if (paletteButton(std::string("pal-") + e.name, e.tool, active, supported))
        c.host->SetPaletteTool(active ? PaletteNone : e.tool);
      if (ImGui::IsItemHovered()) {
        std::string tip = Text(c, std::string("palette.tool.") + e.name);
        // Appended, not joined with a literal in front: GCC 12 takes that for an overlapping copy (-Wrestrict).
        if (!supported) tip.append("\n").append(Text(c, "palette.unsupported"));
        Tooltip(tip);
      }
    }

    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(kPaletteButton, 6));
    strip(dl, p.x, p.y + 3, p.x + kPaletteButton, p.y + 4, themePalette.shadow);
    strip(dl, p.x, p.y + 4, p.x + kPaletteButton, p.y + 5, themePalette.highlight);

    if (paletteButton("pal-focus", PaletteNone, c.focusView, true) && c.toggleFocus) c.toggleFocus();
    if (ImGui::IsItemHovered()) Tooltip(Text(c, "palette.tool.focus"));
    ImGui::PopStyleVar();
  }
  ImGui::EndChild();
}

}  // namespace quev::ui
