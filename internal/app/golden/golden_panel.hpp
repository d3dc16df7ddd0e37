// The golden board page: the tools, controls and pointer handling that turn into requests of
// the application's golden board.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/panel.hpp"
#include "ui/frame_tool.hpp"

namespace quev::app {
class App;
}

namespace quev::app::golden {

class goldenBoard;

enum goldenTool : int { goldenToolPointer = 0, goldenToolAdd = 1, goldenToolErase = 2 };

inline constexpr const char* kOpInspectPageID = "op-inspect";

class GoldenPanel : public Panel, public PaletteHider {
 public:
  explicit GoldenPanel(App& app);

  void Activate() override;
  void Deactivate() override;
  void DrawLeft() override;
  void DrawRight() override;
  std::string Hover(int x, int y) override;
  std::string ID() const override;
  void LightChanged() override {}
  void ModelLoaded() override;
  void Overlay(ui::Overlay& o) override;
  bool Pointer(const ui::PointerEvent& e) override;
  void Selftest() override {}
  std::string Title() override;
  bool HidePalette() override { return true; }

  void setTool(goldenTool t);
  // The toolkit fixes a frame tool's kind when it is made, so a new shape is a new tool.
  void setShape(ui::FrameKind k);
  void finishFrame(const ui::FrameResult& f);
  void applyMorph(int i);
  void applyArea();
  goldenBoard* board() const;
  // The "golden-stats" rows.
  std::vector<std::pair<std::string, std::string>> statRows() const;

  // The left column's parts, top to bottom.
  void goldenStatus();
  void goldenSource();
  void goldenRange();
  void goldenAction();
  void goldenArea();
  void goldenMorph();
  void goldenPadding();
  void goldenDisplay();
  void goldenFileRow();
  void goldenNext();
  void handleKeys();

  App* a;
  bool active = false;
  goldenTool tool = goldenToolPointer;
  ui::FrameTool frame{ui::FrameRect};
  int minGV = 0;
  int areaMin = 20;
  bool areaFill = true;
  std::array<int, 4> morphN{1, 1, 1, 1};  // open, close, erode, dilate
  double hx = 0, hy = 0;
  // The status block's tallest height at statusW, so the sections below stay put.
  float statusH = 0, statusW = 0;
};

std::unique_ptr<GoldenPanel> newGoldenPanel(App& app);

}  // namespace quev::app::golden
