// The defect page's pointer gestures: placing strokes, the probe box and the frame tool.
#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/user_mask.hpp"

namespace quev::app::defect {
namespace {

// Shorter drags (image px) are clicks: a spot of the brush radius, no line, no box.
constexpr double kMinDrag = 2;

}  // namespace

bool DefectPanel::Pointer(const ui::PointerEvent& e) {
  if (mode == defectModeInspect && um.active) return userMaskPointer(*this, e);
  if (mode == defectModeSynth && warped()) return false;
  if (tool == toolFrame) {
    ui::FrameTool::Handled h = frame.Pointer(e);
    if (h.frame) {
      const ui::FrameResult& f = *h.frame;
      placeFrame(f.Kind, f.Points, f.P0.X, f.P0.Y, f.P1.X, f.P1.Y);
      tool = toolSelect;
    }
    // Double clicks of polygon entry must not refit the view.
    if (a.Viewer) a.Viewer->SetDoubleClickFit(!frame.Busy());
    return h.handled;
  }
  if (tool == toolSelect) return mode == defectModeSynth && selectPointer(e);

  switch (e.Kind) {
    case ui::PointerPress:
      dragging = true;
      dragStart = dragCur = core::Point{e.X, e.Y};
      return true;
    case ui::PointerDrag:
      if (dragging) dragCur = core::Point{e.X, e.Y};
      return true;
    case ui::PointerRelease:
      break;
    default:
      return false;
  }
  if (!dragging) return false;
  dragging = false;
  const double dx = std::fabs(dragCur.X - dragStart.X), dy = std::fabs(dragCur.Y - dragStart.Y);
  const double len = std::hypot(dx, dy);
  // The placement reads the tool for its polarity; each tool button places one stroke.
  switch (tool) {
    case toolBrightSpot:
    case toolDarkSpot:
    case toolForeign:
    case toolContamination:
      placeSpot(dragStart.X, dragStart.Y, len >= kMinDrag ? len : radius);
      break;
    case toolBrightLine:
    case toolDarkLine:
      if (dx >= kMinDrag || dy >= kMinDrag) placeLine(dragStart.X, dragStart.Y, dragCur.X, dragCur.Y);
      break;
    case toolBrightRect:
    case toolDarkRect:
      if (dx >= kMinDrag && dy >= kMinDrag) placeRect(dragStart.X, dragStart.Y, dragCur.X, dragCur.Y);
      break;
    case toolProbe:
      if (dx >= kMinDrag && dy >= kMinDrag) {
        probeRect = core::Rect{std::min(dragStart.X, dragCur.X), std::min(dragStart.Y, dragCur.Y), dx, dy};
        requestProbe(probeRect->X, probeRect->Y, dx, dy);
      }
      break;
    default:
      break;
  }
  tool = toolSelect;
  return true;
}

}  // namespace quev::app::defect
