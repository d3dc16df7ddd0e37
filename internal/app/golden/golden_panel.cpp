// The golden page's state and operations, and the registration of the page and the board.
#include "app/golden/golden_panel.hpp"

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_refine.hpp"
#include "app/golden/golden_shape.hpp"
#include "app/registry.hpp"
#include "app/text.hpp"
#include "core/capture_align.hpp"

namespace quev::app::golden {

GoldenPanel::GoldenPanel(App& app) : a(&app) {}

std::unique_ptr<GoldenPanel> newGoldenPanel(App& app) { return std::make_unique<GoldenPanel>(app); }

std::string GoldenPanel::ID() const { return kGoldenPageID; }
std::string GoldenPanel::Title() { return T("tab.golden"); }

goldenBoard* GoldenPanel::board() const { return goldenBoardOf(a); }

void GoldenPanel::Activate() {
  active = true;
  frame.Reset();
  if (a->Viewer) a->Viewer->SetDoubleClickFit(true);
  if (goldenBoard* b = board()) b->Activate();
}

void GoldenPanel::Deactivate() {
  active = false;
  frame.Reset();
  if (a->Viewer) a->Viewer->SetDoubleClickFit(true);
}

void GoldenPanel::ModelLoaded() {
  frame.Reset();
  tool = goldenToolPointer;
}

void GoldenPanel::setTool(goldenTool t) {
  tool = t;
  frame.Reset();
}

void GoldenPanel::setShape(ui::FrameKind k) { frame = ui::NewFrameTool(k); }

void GoldenPanel::finishFrame(const ui::FrameResult& f) {
  goldenBoard* b = board();
  if (!b) return;
  const quev::golden::Shape s = goldenShapeFromFrame(f);
  if (tool == goldenToolAdd)
    b->AddShape(s, minGV);
  else if (tool == goldenToolErase)
    b->EraseShape(s);
}

void GoldenPanel::applyMorph(int i) {
  if (i < 0 || i > 3) return;
  if (goldenBoard* b = board()) b->Morph(i, morphN[static_cast<size_t>(i)]);
}

void GoldenPanel::applyArea() {
  if (goldenBoard* b = board()) b->AreaFilter(areaMin, areaFill);
}

bool GoldenPanel::Pointer(const ui::PointerEvent& e) {
  if (!board() || tool == goldenToolPointer) return false;
  if (e.Kind < ui::PointerPress || e.Kind > ui::PointerRightClick) return false;
  const ui::FrameTool::Handled h = frame.Pointer(e);
  if (h.frame) finishFrame(*h.frame);
  if (a->Viewer) a->Viewer->SetDoubleClickFit(!frame.Busy());
  return h.handled;
}

void GoldenPanel::Overlay(ui::Overlay& o) {
  if (tool != goldenToolPointer) frame.Draw(o, hx, hy, 0xffffffff);
}

std::string GoldenPanel::Hover(int x, int y) {
  hx = x + 0.5;
  hy = y + 0.5;
  const goldenBoard* b = board();
  if (!b) return {};
  const pixelInfo p = b->PixelInfo(x, y);
  if (!p.ok) return {};
  const char* where = p.inspect ? "golden.hover.inspect"
                      : p.metal ? "golden.hover.band"
                      : p.sr    ? "golden.hover.sr"
                                : "golden.hover.none";
  return T("golden.hover", "gv", p.gray, "where", T(where));
}

std::vector<std::pair<std::string, std::string>> GoldenPanel::statRows() const {
  std::vector<std::pair<std::string, std::string>> rows;
  const goldenBoard* b = board();
  if (!b) return rows;
  if (const auto d = b->Derived()) {
    rows.emplace_back(T("golden.stat.metal"), std::to_string(d->metalPx));
    rows.emplace_back(T("golden.stat.band"), std::to_string(d->bandPx));
    rows.emplace_back(T("golden.stat.sr"), std::to_string(d->srPx));
  }
  if (const auto& geo = b->Geometry(); geo && geo->registered) {
    const core::Similarity f = core::FitToFullRes(kGoldenWorkScale, geo->fit);
    rows.emplace_back(T("golden.stat.shift"), fmt::format("{:.1f}, {:.1f} px  {:.2f}°", f.Tx, f.Ty, f.ThetaDeg));
  }
  return rows;
}

void RegisterGoldenPanel() {
  registerPanelFor(3, [](App& a) { return newGoldenPanel(a); }, {Profile(kTeach)},
                   {access::Role::Operator, access::Role::Admin});
  setGoldenBoardMaker([](App& a) -> std::unique_ptr<GoldenBoard> { return newGoldenBoard(a); });
}

}  // namespace quev::app::golden
