// The defect page (inspection in teach, synthesis in studio) and the operator inspection page.
#pragma once

#include <memory>

#include "app/panel.hpp"
#include "app/stub_panel.hpp"

namespace quev::app::defect {

enum class Mode { Inspect, Synth };

class DefectPanel : public StubPanel,
                    public DialogPanel,
                    public SubTabPanel,
                    public PaletteHost,
                    public Ticker,
                    public Closer {
 public:
  DefectPanel(App& app, Mode mode)
      : StubPanel(app, "defect", mode == Mode::Inspect ? "tab.defect" : "tab.synth"), mode_(mode) {}
  Mode mode() const { return mode_; }

  void DrawDialogs() override {}
  void SelectSubTab(int) override {}
  std::string SubTabNote() override { return {}; }
  SubTabList SubTabs() override { return {}; }
  bool PaletteSupports(ui::PaletteTool) override { return false; }
  ui::PaletteTool PaletteTool() override { return ui::PaletteNone; }
  void SetPaletteTool(ui::PaletteTool) override {}
  // Scenario autosave, then publishing or following the live link, come with the page.
  void Tick() override {}
  void Close() override {}

 private:
  Mode mode_;
};

std::unique_ptr<DefectPanel> newDefectPanel(App& app, Mode mode);

class OpInspectPanel : public StubPanel, public PaletteHider {
 public:
  explicit OpInspectPanel(App& app) : StubPanel(app, "op-inspect", "tab.opInspect") {}
  bool HidePalette() override { return true; }
};

// Inspection mode (order 4, teach), then synthesis mode (order 1, studio); administrators.
void RegisterDefectPanels();
// Order 4, teach, operators.
void RegisterOpInspectPanel();

}  // namespace quev::app::defect
