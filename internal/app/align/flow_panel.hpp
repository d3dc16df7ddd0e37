// The alignment-box pages: "roi" for administrators and "op-align" for operators, one page
// type over the shared alignment flow.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/align/roi_editor.hpp"
#include "app/align_flow.hpp"
#include "app/defect/defect_align.hpp"
#include "app/panel.hpp"
#include "core/gray.hpp"

namespace quev::app {
class App;
namespace defect {
class DefectPanel;
}
}  // namespace quev::app

namespace quev::app::align {

enum flowView : int { flowDesign = 0, flowRaw = 1, flowAligned = 2 };
inline constexpr flowView flowViews[] = {flowDesign, flowRaw, flowAligned};
// "design", "raw" or "aligned"; any other value reads as design.
const char* key(flowView v);

inline constexpr std::string_view kMsgNeedTwo = "needTwo";

// The badge colours, packed with alpha high, then blue, green, red.
struct badgeColours {
  uint32_t fill, text;
};
badgeColours stateBadgeColours(int state);

// The text of "flow.state." + working, done, failed or off.
std::string alignStateText(int state);

// One of the operator's large buttons as the left column draws it.
struct bigButton {
  const char* key;
  const char* id;
  bool enabled;
};

// The step line of the operator's column; a failure is a warning.
struct stepLine {
  std::string text;
  bool warn = false;
};

class AlignFlowPanel : public Panel, public Ticker, public PaletteHider {
 public:
  AlignFlowPanel(App& app, bool operatorFace);

  void Activate() override;
  void Deactivate() override;
  void DrawLeft() override;
  void DrawRight() override;
  std::string Hover(int x, int y) override;
  std::string ID() const override { return operator_ ? "op-align" : "roi"; }
  void LightChanged() override {}
  void ModelLoaded() override;
  void Overlay(ui::Overlay& o) override;
  bool Pointer(const ui::PointerEvent& ev) override;
  void Selftest() override {}
  std::string Title() override;
  void Tick() override;
  bool HidePalette() override { return true; }

  // Operations, also called by the self-test.
  void confirm();
  std::string reason() const;
  void resetBoxes();
  void deleteSelected();
  void clearBoxes();
  void cancelTaught();
  void setScale(int n);
  void setConfig(const core::AlignConfig& cfg);
  // Chooses a picture; the operator's buttons refuse one that does not exist yet.
  void chooseView(flowView v);
  bool viewAvailable(flowView v) const;
  // Shows the picture of the current inputs, packed on a "flow-view" job; nothing is packed when
  // what would be shown is what is shown or on its way (unless force: the viewer may hold
  // another page's picture).
  void refreshImage(bool force);

  defect::DefectPanel* dp() const;
  AlignFlow* flow() const;
  std::vector<core::AlignRoi> currentRois() const;
  defect::alignState state() const;
  // The view refreshImage shows for the current inputs.
  flowView effectiveView() const;

  // The operator's column: its step line, the buttons shown this frame and their actions.
  stepLine operatorStep() const;
  std::vector<bigButton> operatorButtons() const;
  void pressButton(std::string_view id);

  // The administrator's right column as texts: the key/value rows and the match cells.
  std::vector<std::pair<std::string, std::string>> infoRows() const;
  std::string matchCell(int row, int col) const;

  App& a;
  bool operator_;
  roiEditor editor = newRoiEditor();
  bool active = false;
  flowView view = flowDesign;
  // What the viewer shows: the view and the one input it was packed from (the raw capture, the
  // aligned picture or the scene's material map). Nothing else of the inputs matters to it.
  // The key holds its input, so a new picture can never take a shown one's address.
  struct viewKey {
    int view = -1;
    std::shared_ptr<const void> source;
    bool operator==(const viewKey& o) const { return view == o.view && source == o.source; }
  };
  viewKey currentViewKey() const;
  std::shared_ptr<const core::GrayImage> shownRaw, shownAligned;
  int shownView = -1;
  std::shared_ptr<const model::Scene> shownScene;
  viewKey shownKey, requestedKey;  // requested: the newest view job's, until it is applied or dropped
  int packs = 0;                   // view jobs started
  std::string msg;

 private:
  void requestRun();
  void drawOperatorLeft();
  void drawOperatorRight();
  void drawAdminLeft();
  void drawAdminRight();
  void deleteKey();
};

// The state badge the full available width and 36u high at the cursor.
void drawBigBadge(int state);

std::unique_ptr<AlignFlowPanel> newAlignFlowPanel(App& app, bool operatorFace);

}  // namespace quev::app::align
