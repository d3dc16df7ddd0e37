// The golden board page, as the shell registers it.
#pragma once

#include "app/panel.hpp"
#include "app/stub_panel.hpp"

namespace quev::app::golden {

class GoldenPanel : public StubPanel, public PaletteHider {
 public:
  explicit GoldenPanel(App& app) : StubPanel(app, "golden", "tab.golden") {}
  bool HidePalette() override { return true; }
};

}  // namespace quev::app::golden
