// The alignment bench and the alignment-box pages, as the shell registers them.
#pragma once

#include <memory>

#include "app/panel.hpp"
#include "app/stub_panel.hpp"

namespace quev::app::align {

// The alignment bench; its tools come with the bench itself.
class AlignPanel : public StubPanel, public PaletteHost {
 public:
  explicit AlignPanel(App& app) : StubPanel(app, "align", "tab.align") {}
  bool PaletteSupports(ui::PaletteTool) override { return false; }
  ui::PaletteTool PaletteTool() override { return ui::PaletteNone; }
  void SetPaletteTool(ui::PaletteTool) override {}
};

// The bench's and the alignment-box pages' texts, merged after the shell's.
void MergeTexts();
// Registered first: the bench (order 2), then the box pages (order 1 each).
void RegisterAlignPanel();
void RegisterAlignFlowPanels();

}  // namespace quev::app::align
