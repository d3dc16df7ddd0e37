// The lighting page's life cycle, its edits of the light and its registration.
#include "app/light/light_panel.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/registry.hpp"
#include "app/text.hpp"

namespace quev::app::light {

std::string_view lightColourName(core::LightColor c) {
  switch (c) {
    case core::LightGreen: return "Green";
    case core::LightBlue: return "Blue";
    case core::LightWhite: return "White";
    default: return "Red";
  }
}

std::string_view channelName(int ch) {
  switch (ch) {
    case core::CameraGreen: return "Green";
    case core::CameraBlue: return "Blue";
    default: return "Red";
  }
}

std::string_view materialName(int m) {
  static constexpr std::string_view names[] = {"base", "sr", "open", "metal"};
  return names[static_cast<unsigned>(m) & 3];
}

std::string LightPanel::Title() { return T("tab.light"); }

void LightPanel::Activate() {
  active = true;
  requestRender();
  requestMeasure();
}

void LightPanel::Deactivate() {
  active = false;
  dragging = false;
}

void LightPanel::ModelLoaded() {
  measure.reset();
  stats.clear();
  dragging = false;
}

void LightPanel::LightChanged() {
  if (!active) return;
  requestRender();
  requestMeasure();
}

void LightPanel::Selftest() {
  if (!a.Scene) return;
  const auto w = static_cast<double>(a.Scene->W), h = static_cast<double>(a.Scene->H);
  measure = core::Rect{0.35 * w, 0.35 * h, 0.3 * w, 0.25 * h};
  requestMeasure();
}

void LightPanel::setChannelValue(size_t index, int value) {
  if (index >= a.Light.Channels.size()) return;
  core::LightChannel& c = a.Light.Channels[index];
  c.Value = value;
  if (value > 0) c.Enable = true;
}

void LightPanel::setReflectance(int material, int channel, double value) {
  if (material < 0 || material >= core::kMaterialCount || channel < 0 || channel >= core::kCameraChannelCount) return;
  a.Light.Reflectance[static_cast<size_t>(material)][static_cast<size_t>(channel)] =
      std::isnan(value) ? 0 : std::clamp(value, 0.0, kMaxReflectance);
}

void LightPanel::restoreReflectance() { a.Light.Reflectance = core::kDefaultReflectance; }

void LightPanel::clearMeasure() {
  measure.reset();
  requestMeasure();
}

void RegisterLightPanel() {
  registerPanel(0, [](App& app) { return std::make_unique<LightPanel>(app); }, {Profile(kStudio)});
}

}  // namespace quev::app::light
