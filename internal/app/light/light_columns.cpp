// The lighting page's left and right columns: thin drawing over the page's state and edits.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "app/app.hpp"
#include "app/light/light_panel.hpp"
#include "app/text.hpp"
#include "imgui.h"
#include "ui/plots.hpp"
#include "ui/primitives.hpp"
#include "ui/tables.hpp"
#include "ui/units.hpp"
#include "ui/widgets.hpp"

namespace quev::app::light {
namespace {

constexpr float kHistogramHeight = 130;  // u
constexpr float kReflDragStep = 0.005f;  // per pixel dragged

const std::array<std::string, 4> kDisplayItems = {"Red", "Green", "Blue", "RGB"};

// The slider's integer: the value cut towards zero, 0 when it is not a number, and kept
// inside int so that a stray value from a file converts safely.
int sliderValue(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

// Frame height with spacing for each row plus the header, and 8 px.
float tableHeight(int rows) { return ImGui::GetFrameHeightWithSpacing() * static_cast<float>(rows + 1) + 8; }

void table(std::string_view id, const std::vector<std::string>& headers,
           const std::vector<std::vector<std::string>>& rows) {
  const int n = static_cast<int>(rows.size());
  ui::DataTable(id, headers, n, tableHeight(n),
                [&](int r, int c) { return rows[static_cast<size_t>(r)][static_cast<size_t>(c)]; }, -1);
}

}  // namespace

bool LightPanel::drawLightSection() {
  if (!ui::Section(T("light.section.light"), "light-src")) return false;
  bool changed = false;
  for (size_t i = 0; i < a.Light.Channels.size(); ++i) {
    core::LightChannel& c = a.Light.Channels[i];
    const std::string id = "light-ch" + std::to_string(i);
    changed |= ui::Check("", id + "-en", c.Enable);
    ImGui::SameLine();
    int v = sliderValue(c.Value);
    if (ui::SliderInt(lightColourName(c.Color), id + "-val", v, 0, kMaxLightValue)) {
      setChannelValue(i, v);
      changed = true;
    }
  }
  return changed;
}

bool LightPanel::drawChannelSection() {
  if (!ui::Section(T("light.section.channel"), "light-ch")) return false;
  bool changed = ui::Combo(T("light.display"), "display", a.Display, kDisplayItems);
  changed |= ui::Check(T("light.showMaterial"), "showmat", a.ShowMaterial);
  return changed;
}

bool LightPanel::drawRenderSection() {
  if (!ui::Section(T("light.section.render"), "light-render")) return false;
  core::LightSetting& l = a.Light;
  bool changed = ui::SliderF64(T("light.gain"), "gain", l.Gain, 0, 4, "%.2f");
  changed |= ui::SliderF64(T("light.offset"), "offset", l.Offset, -100, 100, "%.0f");
  changed |= ui::SliderF64(T("light.texture"), "texture", l.TextureStrength, 0, 1, "%.2f");
  return changed;
}

bool LightPanel::drawReflectanceSection() {
  if (!ui::Section(T("light.section.reflectance"), "light-refl")) return false;
  bool changed = false;
  if (ImGui::BeginTable("##refl", 4, ImGuiTableFlags_SizingStretchProp)) {
    const std::string material = T("light.material");
    ImGui::TableSetupColumn(material.c_str(), ImGuiTableColumnFlags_WidthStretch, 1.2f);
    for (const char* name : {"R", "G", "B"}) ImGui::TableSetupColumn(name, ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableHeadersRow();
    for (int m = 0; m < core::kMaterialCount; ++m) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(materialName(m).data());
      for (int c = 0; c < core::kCameraChannelCount; ++c) {
        ImGui::TableSetColumnIndex(c + 1);
        ImGui::SetNextItemWidth(-FLT_MIN);
        const std::string id = "##r" + std::to_string(m) + std::to_string(c);
        float v = static_cast<float>(a.Light.Reflectance[static_cast<size_t>(m)][static_cast<size_t>(c)]);
        if (ImGui::DragFloat(id.c_str(), &v, kReflDragStep, 0, static_cast<float>(kMaxReflectance), "%.3f",
                             ImGuiSliderFlags_AlwaysClamp)) {
          setReflectance(m, c, v);
          changed = true;
        }
        ui::ItemEdge(ui::kEdgeSunken);
      }
    }
    ImGui::EndTable();
  }
  if (ui::Button(T("light.restore"), "refl-restore")) {
    restoreReflectance();
    changed = true;
  }
  const std::string estimate = T("light.estimate");
  ui::WrapSameLine(estimate);
  if (ui::Button(estimate, "refl-estimate")) requestEstimate();
  ui::Note(T("light.estimateNote"));
  return changed;
}

void LightPanel::drawToolsSection() {
  if (!ui::Section(T("light.section.tools"), "light-tools")) return;
  ui::Note(T("light.measureNote"));
  if (ui::Button(T("light.clear"), "measure-clear")) clearMeasure();
}

void LightPanel::DrawLeft() {
  // Every section is drawn; one announcement covers all edits of the frame.
  bool changed = drawLightSection();
  changed |= drawChannelSection();
  changed |= drawRenderSection();
  changed |= drawReflectanceSection();
  drawToolsSection();
  if (changed) a.NotifyLightChanged();
}

void LightPanel::DrawRight() {
  if (ui::Section(T("light.section.stats"), "light-stats")) {
    if (stats.empty()) {
      ui::Note(T("light.noStats"));
    } else {
      ui::Note(regionNote());
      table("light-stats",
            {T("light.col.channel"), T("light.col.avg"), T("light.col.std"), T("light.col.min"), T("light.col.max"),
             T("light.col.pixel"), T("light.col.satHigh"), T("light.col.satLow")},
            statsRows());
      ui::Histogram("light", stats.front().stats.Histogram, histogramMark(), ui::sc(kHistogramHeight));
    }
  }
  if (ui::Section(T("light.section.material"), "light-material")) {
    table("light-material", {T("light.col.material"), T("light.col.pixels"), T("light.col.mean")}, materialRows());
  }
}

}  // namespace quev::app::light
