// The studio's lighting page: the light setting's editor, its render, box measurement and
// reflectance estimate.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/light/light_measure.hpp"
#include "app/panel.hpp"
#include "core/gray.hpp"
#include "core/light.hpp"

namespace quev::app {
class App;
}

namespace quev::app::light {

// App.Display of the composite: three channels measured, red estimated.
inline constexpr int kDisplayRGB = 3;
// Range of a light channel's value slider.
inline constexpr int kMaxLightValue = 1024;
// Reflectance fields and estimates are kept within 0..kMaxReflectance.
inline constexpr double kMaxReflectance = 2;

// "Red", "Green", "Blue" or "White"; any other colour shows "Red".
std::string_view lightColourName(core::LightColor c);
// "Red", "Green", "Blue"; any other channel shows "Red".
std::string_view channelName(int ch);
// "base", "sr", "open", "metal" by the value's low two bits.
std::string_view materialName(int m);

class LightPanel : public Panel, public PaletteHost {
 public:
  explicit LightPanel(App& app) : a(app) {}

  void Activate() override;
  void Deactivate() override;
  void DrawLeft() override;
  void DrawRight() override;
  std::string Hover(int x, int y) override;
  std::string ID() const override { return "light"; }
  void LightChanged() override;
  void ModelLoaded() override;
  void Overlay(ui::Overlay& o) override;
  bool Pointer(const ui::PointerEvent& e) override;
  void Selftest() override;
  std::string Title() override;

  // Only the rectangle tool, always pressed: the box is dragged with the left button whatever
  // the palette shows.
  bool PaletteSupports(ui::PaletteTool tool) override { return tool == ui::PaletteRect; }
  ui::PaletteTool PaletteTool() override { return ui::PaletteRect; }
  void SetPaletteTool(ui::PaletteTool) override {}

  // Background jobs on a copy of the light; nothing without a loaded scene.
  void requestRender();
  void requestMeasure();
  void requestEstimate();

  // Edits of App.Light as the left column makes them; the caller announces the change.
  // The slider value, which also switches the light on when above 0.
  void setChannelValue(size_t index, int value);
  // Clamped to 0..kMaxReflectance (not a number: 0).
  void setReflectance(int material, int channel, double value);
  void restoreReflectance();
  // No box: the whole image is measured again.
  void clearMeasure();

  // What the right column shows.
  std::string regionNote() const;  // empty without a measurement
  std::vector<std::vector<std::string>> statsRows() const;
  std::vector<std::vector<std::string>> materialRows() const;
  // The first entry's bin nearest its mean, or -1 (no measurement, or display RGB).
  int histogramMark() const;

  App& a;
  bool active = false;
  std::optional<core::Rect> measure;  // none: the whole image
  bool dragging = false;
  core::Point dragStart, dragCur;
  std::vector<channelStat> stats;  // the last measurement, in channel order

 private:
  bool drawLightSection();
  bool drawChannelSection();
  bool drawRenderSection();
  bool drawReflectanceSection();
  void drawToolsSection();
};

// Order 0, studio, administrators.
void RegisterLightPanel();

}  // namespace quev::app::light
