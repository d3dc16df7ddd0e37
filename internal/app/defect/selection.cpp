// Selecting defect strokes with the palette tools: pick, frames, keys and the selection marks.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/colors.hpp"
#include "app/defect/defect_overlay.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/text.hpp"
#include "core/stroke_geometry.hpp"
#include "imgui.h"

namespace quev::app::defect {
namespace {

// Pick tolerance in screen pixels.
constexpr double kPickPx = 6;
// Strokes whose distances differ by less than this are equally near.
constexpr double kTie = 1e-9;
// Selected spots are ringed at least this large, their bounds boxed at least this wide (screen px).
constexpr double kSelSpotPx = 7;
constexpr double kSelBoxPx = 14;

ui::FrameKind frameKindOf(ui::PaletteTool t) {
  switch (t) {
    case ui::PaletteEllipse:
      return ui::FrameEllipse;
    case ui::PalettePolygon:
      return ui::FramePolygon;
    default:
      return ui::FrameRect;
  }
}

bool isFrameTool(ui::PaletteTool t) {
  return t == ui::PaletteRect || t == ui::PaletteEllipse || t == ui::PalettePolygon;
}

const char* hintKey(ui::PaletteTool t) {
  switch (t) {
    case ui::PalettePick:
      return "defect.sel.hint.pick";
    case ui::PaletteRect:
      return "defect.sel.hint.rect";
    case ui::PaletteEllipse:
      return "defect.sel.hint.ellipse";
    case ui::PalettePolygon:
      return "defect.sel.hint.polygon";
    default:
      return nullptr;
  }
}

double area(const core::StrokeBox& b) { return (b.Right - b.Left) * (b.Bottom - b.Top); }

}  // namespace

bool DefectPanel::PaletteSupports(ui::PaletteTool t) {
  return mode == defectModeSynth && !warped() && t >= ui::PalettePick && t <= ui::PalettePolygon;
}

ui::PaletteTool DefectPanel::PaletteTool() { return tool != toolSelect ? ui::PaletteNone : sel.tool; }

void DefectPanel::SetPaletteTool(ui::PaletteTool t) {
  sel.tool = t;
  // The frame kind is fixed when a frame tool is made.
  if (!sel.frame || (isFrameTool(t) && sel.frame->Kind() != frameKindOf(t))) sel.frame = ui::NewFrameTool(frameKindOf(t));
  sel.frame->Reset();
  if (t != ui::PaletteNone) {
    tool = toolSelect;
    dragging = false;
    frame.Reset();
  }
  if (a.Viewer) a.Viewer->SetDoubleClickFit(true);
  const char* key = hintKey(t);
  a.SetHint(key ? T(key) : std::string());
}

bool DefectPanel::selectPointer(const ui::PointerEvent& e) {
  if (sel.tool == ui::PalettePick) {
    // Not consumed, so the viewer still pans.
    if (e.Kind == ui::PointerPress) pickAt(e.Ctrl, e.X, e.Y);
    return false;
  }
  if (!isFrameTool(sel.tool) || !sel.frame) return false;
  ui::FrameTool::Handled h = sel.frame->Pointer(e);
  if (h.frame) {
    const ui::FrameResult& f = *h.frame;
    selectByFrame(f.Kind, f.Points, e.Ctrl, f.P0.X, f.P0.Y, f.P1.X, f.P1.Y);
  } else if (e.Kind == ui::PointerRelease && sel.tool != ui::PalettePolygon) {
    // A click or a too small frame picks.
    pickAt(e.Ctrl, e.X, e.Y);
  }
  if (a.Viewer) a.Viewer->SetDoubleClickFit(!sel.frame->Busy());
  return h.handled;
}

void DefectPanel::pickAt(bool ctrl, double x, double y) {
  double zoom = a.Viewer ? a.Viewer->Zoom() : 1;
  if (!(zoom > 0) || !std::isfinite(zoom)) zoom = 1;
  const double tol = kPickPx / zoom;
  std::shared_ptr<core::DefectStroke> best;
  double bestD = 0, bestA = 0;
  for (const strokeEntry& e : strokes) {
    if (!e.gv) continue;
    const double d = core::StrokeDistance(*e.gv, x, y);
    if (!(d <= tol)) continue;
    const double ar = area(core::StrokeBounds(*e.gv));
    // Equally near: the smaller stroke wins, on equal size the earlier.
    const bool take = !best || (std::fabs(d - bestD) <= kTie ? ar < bestA : d < bestD);
    if (take) {
      best = e.gv;
      bestD = d;
      bestA = ar;
    }
  }
  if (!ctrl) {
    sel.set.clear();
    if (best) sel.set.insert(best);
    return;
  }
  if (!best) return;
  if (!sel.set.erase(best)) sel.set.insert(best);
}

void DefectPanel::selectByFrame(ui::FrameKind kind, const std::vector<core::Point>& points, bool ctrl, double x0,
                                double y0, double x1, double y1) {
  if (!ctrl) sel.set.clear();
  const double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
  for (const strokeEntry& e : strokes) {
    if (!e.gv) continue;
    const core::Point c = core::StrokeCenter(*e.gv);
    bool in = false;
    switch (kind) {
      case ui::FrameEllipse:
        in = core::PointInEllipse(x0, y0, x1, y1, c.X, c.Y);
        break;
      case ui::FramePolygon:
        in = core::PointInPolygon(points, c.X, c.Y);
        break;
      default:
        in = c.X >= lx && c.X <= hx && c.Y >= ly && c.Y <= hy;
        break;
    }
    if (in) sel.set.insert(e.gv);
  }
}

std::vector<std::shared_ptr<core::DefectStroke>> DefectPanel::selectedStrokes() const {
  std::vector<std::shared_ptr<core::DefectStroke>> out;
  if (sel.set.empty()) return out;
  for (const strokeEntry& e : strokes)
    if (e.gv && sel.set.contains(e.gv)) out.push_back(e.gv);
  return out;
}

void DefectPanel::pruneSelection() {
  if (sel.set.empty()) return;
  std::erase_if(sel.set, [this](const std::shared_ptr<core::DefectStroke>& s) {
    return std::none_of(strokes.begin(), strokes.end(), [&](const strokeEntry& e) { return e.gv == s; });
  });
}

void DefectPanel::applyToSelection(const std::function<void(core::DefectStroke&)>& edit) {
  const auto chosen = selectedStrokes();
  if (chosen.empty()) return;
  for (const auto& s : chosen) edit(*s);
  ++renderRev;
  requestRun();
}

void DefectPanel::deleteSelected() {
  if (sel.set.empty()) return;
  std::erase_if(strokes, [this](const strokeEntry& e) { return e.gv && sel.set.contains(e.gv); });
  sel.set.clear();
  ++renderRev;
  requestRun();
}

bool DefectPanel::strokeDetected(const core::DefectStroke& s) const {
  if (!lastReport) return false;
  const core::StrokeBox b = core::StrokeBounds(s);
  for (const inspect::Defect& d : lastReport->Defects) {
    const auto x = static_cast<double>(d.BBox.X), y = static_cast<double>(d.BBox.Y);
    const auto w = static_cast<double>(d.BBox.W), h = static_cast<double>(d.BBox.H);
    if (b.Right + 2 > x && b.Left - 2 < x + w && b.Bottom + 2 > y && b.Top - 2 < y + h) return true;
  }
  return false;
}

void DefectPanel::handleSelectKeys() {
  if (paramsOpen || ImGui::GetIO().WantTextInput) return;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
    if (sel.frame && sel.frame->Busy()) sel.frame->Reset();
    else sel.set.clear();
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), true) && sel.frame &&
      sel.frame->Kind() == ui::FramePolygon && !sel.frame->Points().empty())
    sel.frame->Undo();
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), true)) deleteSelected();
}

void DefectPanel::drawSelectionOverlay(ui::Overlay& o) {
  const double zoom = overlayZoom(o);
  for (const auto& sp : selectedStrokes()) {
    const core::DefectStroke& s = *sp;
    const core::StrokeBox b = core::StrokeBounds(s);
    if (!outlineShown(o, b.Left, b.Top, b.Right, b.Bottom)) continue;
    drawStrokeShape(o, s, colYellow, 2, kSelSpotPx);
    // Small strokes get a box that still shows.
    const double minW = kSelBoxPx / zoom;
    double x0 = b.Left, x1 = b.Right, y0 = b.Top, y1 = b.Bottom;
    if (x1 - x0 < minW) {
      const double c = (x0 + x1) / 2;
      x0 = c - minW / 2;
      x1 = c + minW / 2;
    }
    if (y1 - y0 < minW) {
      const double c = (y0 + y1) / 2;
      y0 = c - minW / 2;
      y1 = c + minW / 2;
    }
    o.Rect(x0, y0, x1 - x0, y1 - y0, colYellow, 1);
  }
  if (tool == toolSelect && isFrameTool(sel.tool) && sel.frame) {
    const ui::Viewer::MouseState ms = o.v ? o.v->Mouse() : ui::Viewer::MouseState{};
    sel.frame->Draw(o, ms.X, ms.Y, colYellow);
  }
}

}  // namespace quev::app::defect
