// The legend box of the bench's overlays, in the viewer's lower right corner.
#include <algorithm>

#include "app/align/align_panel.hpp"
#include "app/defect/legend_swatch.hpp"
#include "imgui.h"
#include "ui/units.hpp"

namespace quev::app::align {
namespace {

constexpr ImU32 kLegendFill = 0x96000000;
constexpr ImU32 kLegendText = 0xffffffff;
constexpr float kPad = 6, kInset = 8, kSwatchRoom = 16;  // u
constexpr float kSwatchDrop = 2;                         // px

}  // namespace

void drawLegend(const ui::Overlay& o, const std::vector<legendEntry>& entries) {
  if (!o.DL || entries.empty()) return;
  float m = 0;
  for (const auto& e : entries) m = std::max(m, ImGui::CalcTextSize(e.text.c_str()).x);
  const float lh = ImGui::GetTextLineHeightWithSpacing(), pad = ui::sc(kPad);
  const float w = m + ui::sc(kSwatchRoom) + 2 * pad, h = static_cast<float>(entries.size()) * lh + 2 * pad;
  const ImVec2 max(o.Max.x - ui::sc(kInset), o.Max.y - ui::sc(kInset));
  const ImVec2 min(max.x - w, max.y - h);
  o.DL->AddRectFilled(min, max, kLegendFill);
  for (size_t i = 0; i < entries.size(); ++i) {
    const float x = min.x + pad, y = min.y + pad + static_cast<float>(i) * lh + kSwatchDrop;
    defect::legendSwatch(o.DL, entries[i].col, entries[i].text, kLegendText, x, y);
  }
}

}  // namespace quev::app::align
