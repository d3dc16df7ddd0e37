// The studio's lighting page, as the shell registers it.
#pragma once

#include "app/panel.hpp"
#include "app/stub_panel.hpp"

namespace quev::app::light {

class LightPanel : public StubPanel, public PaletteHost {
 public:
  explicit LightPanel(App& app) : StubPanel(app, "light", "tab.light") {}
  bool PaletteSupports(ui::PaletteTool) override { return false; }
  ui::PaletteTool PaletteTool() override { return ui::PaletteNone; }
  void SetPaletteTool(ui::PaletteTool) override {}
};

// Order 0, studio, administrators.
void RegisterLightPanel();

}  // namespace quev::app::light
