// The defect page's overlay and the value under the cursor.
#include "app/defect/defect_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/colors.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/focus.hpp"
#include "app/defect/stroke_labels.hpp"
#include "app/defect/user_mask.hpp"
#include "core/stroke_geometry.hpp"
#include "ui/frame_tool.hpp"

namespace quev::app::defect {
namespace {

// Keeps a circle's screen radius where the draw list can size it.
constexpr double kMaxScreenRadius = 1e5;
// Spots never shrink below this many screen pixels.
constexpr double kMinSpotPx = 4;
// A marked defect's outline is at least this many screen pixels across.
constexpr double kMarkMinPx = 12;

void drawSceneOutline(ui::Overlay& o, const core::SceneStroke& s, ImU32 col, double zoom) {
  // The renderer paints lines and rectangles as such and every other shape as a disc.
  switch (s.Shape) {
    case core::ShapeLine:
      if (outlineShown(o, std::min(s.X, s.X2), std::min(s.Y, s.Y2), std::max(s.X, s.X2), std::max(s.Y, s.Y2)))
        o.Line(s.X, s.Y, s.X2, s.Y2, col, 1);
      break;
    case core::ShapeRect:
      if (outlineShown(o, std::min(s.X, s.X2), std::min(s.Y, s.Y2), std::max(s.X, s.X2), std::max(s.Y, s.Y2)))
        o.Rect(std::min(s.X, s.X2), std::min(s.Y, s.Y2), std::fabs(s.X2 - s.X), std::fabs(s.Y2 - s.Y), col, 1);
      break;
    default: {
      const double r = std::fabs(s.Radius);
      if (std::isfinite(r) && outlineShown(o, s.X - r, s.Y - r, s.X + r, s.Y + r))
        o.Circle(s.X, s.Y, std::min(s.Radius, kMaxScreenRadius / zoom), col, 1);
      break;
    }
  }
}

}  // namespace

void drawStrokeShape(ui::Overlay& o, const core::DefectStroke& s, ImU32 col, float thickness, double minSpotPx) {
  const core::StrokeBox b = core::StrokeBounds(s);
  if (!outlineShown(o, b.Left, b.Top, b.Right, b.Bottom)) return;
  const double zoom = overlayZoom(o);
  switch (s.Shape) {
    case core::ShapeSpot:
      o.Circle(s.X, s.Y, std::min(std::max(s.Radius, minSpotPx / zoom), kMaxScreenRadius / zoom), col, thickness);
      break;
    case core::ShapeRect:
      o.Rect(std::min(s.X, s.X2), std::min(s.Y, s.Y2), std::fabs(s.X2 - s.X), std::fabs(s.Y2 - s.Y), col, thickness);
      break;
    case core::ShapeEllipse:
      ui::drawEllipseOutline(o, s.X, s.Y, s.X2, s.Y2, col, thickness);
      break;
    case core::ShapePolygon:
      ui::drawPolygonOutline(o, s.Points, col, thickness);
      break;
    default:
      o.Line(s.X, s.Y, s.X2, s.Y2, col, thickness);
      break;
  }
}

double overlayZoom(const ui::Overlay& o) {
  const double z = o.v ? o.Scale() : 1;
  return z > 0 && std::isfinite(z) ? z : 1;
}

bool outlineShown(const ui::Overlay& o, double x0, double y0, double x1, double y1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
  return o.Visible(x0, y0, x1 - x0, y1 - y0);
}

boxMarks drawDefectBoxes(ui::Overlay& o, const inspect::Report& rep, const defectFocus* focus) {
  boxMarks m;
  const double zoom = overlayZoom(o);
  for (const inspect::Defect& d : rep.Defects) {
    if (m.boxes >= kMaxOverlayBoxes) break;
    if (focus && !match(*focus, d)) continue;
    const auto x = static_cast<double>(d.BBox.X), y = static_cast<double>(d.BBox.Y);
    const auto w = static_cast<double>(d.BBox.W), h = static_cast<double>(d.BBox.H);
    if (!o.Visible(x, y, w, h)) continue;
    const ImU32 col = d.Polarity == inspect::Polarity::Bright ? colOrange : colAzure;
    o.Rect(x, y, w, h, col, 2);
    ++m.boxes;
    if (m.labels < kMaxOverlayLabels && w * zoom >= kLabelMinWidth) {
      o.Text(x, y, 2, -2, col, inspect::String(d.Material) + " " + std::to_string(d.Area));
      ++m.labels;
    }
  }
  return m;
}

void drawDefectMark(ui::Overlay& o, const inspect::Defect& d) {
  const double zoom = overlayZoom(o);
  // Outside the box's own 2 px line and at least kMarkMinPx across.
  const double pad = 3 / zoom;
  const double cx = static_cast<double>(d.BBox.X) + static_cast<double>(d.BBox.W) / 2;
  const double cy = static_cast<double>(d.BBox.Y) + static_cast<double>(d.BBox.H) / 2;
  const double w = std::max(static_cast<double>(d.BBox.W) + 2 * pad, kMarkMinPx / zoom);
  const double h = std::max(static_cast<double>(d.BBox.H) + 2 * pad, kMarkMinPx / zoom);
  if (!outlineShown(o, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)) return;
  o.Rect(cx - w / 2, cy - h / 2, w, h, colYellow, 2);
}

void drawStrokeOutlines(ui::Overlay& o, const std::vector<strokeEntry>& strokes) {
  const double zoom = overlayZoom(o);
  for (const strokeEntry& e : strokes) {
    if (e.gv) {
      ImU32 col = colGrey;
      if (e.enabled) col = e.gv->HasColor ? colorOutline(e.gv->Color[0], e.gv->Color[1], e.gv->Color[2]) : colCyan;
      drawStrokeShape(o, *e.gv, col, 1, kMinSpotPx);
    } else if (e.scene) {
      drawSceneOutline(o, *e.scene, e.enabled ? colCyan : colGrey, zoom);
    }
  }
}

void DefectPanel::Overlay(ui::Overlay& o) { drawMarks(o, mode == defectModeInspect ? &focus : nullptr); }

void DefectPanel::drawMarks(ui::Overlay& o, const defectFocus* boxFocus) {
  if (lastReport) drawDefectBoxes(o, *lastReport, boxFocus);
  const bool flat = !warped();
  if (showMarks && flat) drawStrokeOutlines(o, strokes);
  if (flat) drawSelectionOverlay(o);
  if (mode == defectModeInspect) userMaskOverlay(*this, o);
  if (probeRect) o.DashedRect(probeRect->X, probeRect->Y, probeRect->W, probeRect->H, colWhite, 1.5f);
  if (dragging) o.DragBox(dragStart.X, dragStart.Y, dragCur.X, dragCur.Y, colCyan);
  if (tool == toolFrame) {
    const ui::Viewer::MouseState ms = o.v ? o.v->Mouse() : ui::Viewer::MouseState{};
    frame.Draw(o, ms.X, ms.Y, colCyan);
  }
}

std::string DefectPanel::Hover(int x, int y) {
  const bool diff = viewKind == "diff";
  const std::shared_ptr<const core::GrayImage>& img = viewKind == "golden" ? golden : test;
  auto at = [x, y](const core::GrayImage& g) -> int {
    if (x < 0 || y < 0 || x >= g.Width || y >= g.Height) return -1;
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x);
    return i < g.Data.size() ? g.Data[i] : -1;
  };
  if (!img) return {};
  const int v = at(*img);
  if (v < 0) return {};
  if (diff && golden) {
    // A golden image of another size shows nothing where it has no pixel.
    const int gv = at(*golden);
    if (gv < 0) return {};
    return "Δ " + std::to_string(v - gv);
  }
  return "GV " + std::to_string(v);
}

}  // namespace quev::app::defect
