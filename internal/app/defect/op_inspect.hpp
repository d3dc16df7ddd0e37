// The operator's inspection page: channel, one run, the verdict and the largest defects, all
// through the inspection page it drives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/panel.hpp"

namespace quev::app {
class App;
}

namespace quev::app::defect {

class DefectPanel;

inline constexpr const char* kOpInspectID = "op-inspect";
// Rows of the defect list.
inline constexpr int kOpInspectRows = 12;

class OpInspectPanel : public Panel, public PaletteHider {
 public:
  explicit OpInspectPanel(App& app) : a(app) {}

  void Activate() override;
  void Deactivate() override;
  void DrawLeft() override;
  void DrawRight() override;
  std::string Hover(int x, int y) override;
  std::string ID() const override { return kOpInspectID; }
  void LightChanged() override { selected = -1; }
  void ModelLoaded() override { selected = -1; }
  void Overlay(ui::Overlay& o) override;
  bool Pointer(const ui::PointerEvent&) override { return false; }
  void Selftest() override {}
  std::string Title() override;
  bool HidePalette() override { return true; }

  // The inspection page, or none.
  DefectPanel* dp() const;
  // The one warning of a blocked inspection and its button.
  void drawBlocked(DefectPanel& p);
  void drawVerdictBanner(bool ok);
  // The "op-kv" rows of the last report.
  std::vector<std::pair<std::string, std::string>> summaryRows(const DefectPanel& p) const;
  // A click on a channel button.
  void pickChannel(DefectPanel& p, int ch);
  // A click on a row of the defect list.
  void pickRow(DefectPanel& p, int row);

  App& a;
  bool active = false;
  int selected = -1;
};

}  // namespace quev::app::defect
