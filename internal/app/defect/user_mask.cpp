// The exclusion-region tool: pointer gestures into board requests, and the regions' overlay.
#include "app/defect/user_mask.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/focus.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_shape.hpp"
#include "app/text.hpp"

namespace quev::app::defect {

namespace g = quev::golden;

golden::goldenBoard* userBoard(const DefectPanel& p) {
  if (p.mode != defectModeInspect) return nullptr;
  return golden::goldenBoardOf(&p.a);
}

const char* userMaskTargetName(g::Target t) { return focusName(t); }

ImU32 userMaskTargetColor(g::Target t) { return t == g::Target::SR ? kUserMaskSRColor : kUserMaskMetalColor; }

std::string userMaskShapeName(g::ShapeKind k) {
  if (k == g::ShapeKind::Ellipse) return T("golden.shape.ellipse");
  if (k == g::ShapeKind::Polygon) return T("golden.shape.polygon");
  return T("golden.shape.rect");
}

std::string userMaskRegionLabel(int64_t index, const g::Region& r) {
  return fmt::format("#{}  {}  {}", index + 1, userMaskTargetName(r.Target), userMaskShapeName(r.Shape.Kind));
}

userMaskBox userMaskBounds(const g::Shape& s) {
  if (s.Kind != g::ShapeKind::Polygon)
    return {std::min(s.P0.X, s.P1.X), std::min(s.P0.Y, s.P1.Y), std::fabs(s.P1.X - s.P0.X),
            std::fabs(s.P1.Y - s.P0.Y)};
  if (s.Points.empty()) return {};
  double x0 = s.Points[0].X, x1 = x0, y0 = s.Points[0].Y, y1 = y0;
  for (const g::Pt& p : s.Points) {
    x0 = std::min(x0, p.X);
    x1 = std::max(x1, p.X);
    y0 = std::min(y0, p.Y);
    y1 = std::max(y1, p.Y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void userMaskPolygonOutline(ui::Overlay& o, std::span<const g::Pt> points, ImU32 col, float width) {
  if (points.size() < 2 || !o.DL) return;
  // The view is a scale and a shift, so each vertex costs two multiply-adds here.
  const ImVec2 origin = o.ToScreen(0, 0);
  const double z = o.Scale();
  thread_local std::vector<ImVec2> pts;
  pts.clear();
  for (const g::Pt& p : points) {
    const ImVec2 s(float(origin.x + p.X * z), float(origin.y + p.Y * z));
    if (!pts.empty()) {
      const float dx = s.x - pts.back().x, dy = s.y - pts.back().y;
      if (dx * dx + dy * dy < 1) continue;
    }
    pts.push_back(s);
  }
  if (pts.size() < 2) return;
  o.DL->AddPolyline(pts.data(), static_cast<int>(pts.size()), col, ImDrawFlags_Closed, width);
}

void userMaskLabel(ui::Overlay& o, ImU32 col, g::Target t, int64_t index, const userMaskBox& b) {
  if (b.w * o.Scale() < kUserMaskLabelMinPx) return;
  o.Text(b.x, b.y, 2, -2, col, fmt::format("{} {}", userMaskTargetName(t), index + 1));
}

bool userMaskPointer(DefectPanel& p, const ui::PointerEvent& e) {
  golden::goldenBoard* board = userBoard(p);
  if (!p.um.active || !board) return false;
  if (!userMaskDrawable(p)) {
    // The tool stays on and works again once drawing is possible.
    p.um.frame.Reset();
    return false;
  }
  if (e.Kind < ui::PointerPress || e.Kind > ui::PointerRightClick) return false;
  const ui::FrameTool::Handled h = p.um.frame.Pointer(e);
  if (h.frame) {
    if (board->UserMask().Regions.size() < g::kMaxRegions)
      board->AddUserRegion(p.focus.target, golden::goldenShapeFromFrame(*h.frame));
    else
      p.a.SetHint(T("defect.usermask.full", "n", std::to_string(g::kMaxRegions)));
  }
  if (p.a.Viewer) p.a.Viewer->SetDoubleClickFit(!p.um.frame.Busy());
  return h.handled;
}

void userMaskOverlay(DefectPanel& p, ui::Overlay& o) {
  const golden::goldenBoard* board = userBoard(p);
  if (!board || !board->Ready()) return;
  const auto& regions = board->UserMask().Regions;
  for (size_t i = 0; i < regions.size(); ++i) {
    const g::Region& r = regions[i];
    if (r.Shape.Kind == g::ShapeKind::Polygon && r.Shape.Points.size() < 3) continue;
    const userMaskBox b = userMaskBounds(r.Shape);
    if (!o.Visible(b.x, b.y, b.w, b.h)) continue;
    const float width = r.Target == p.focus.target ? 3.0f : 1.5f;
    const ImU32 col = userMaskTargetColor(r.Target);
    switch (r.Shape.Kind) {
      case g::ShapeKind::Ellipse:
        ui::drawEllipseOutline(o, r.Shape.P0.X, r.Shape.P0.Y, r.Shape.P1.X, r.Shape.P1.Y, col, width);
        break;
      case g::ShapeKind::Polygon: userMaskPolygonOutline(o, r.Shape.Points, col, width); break;
      default: o.Rect(b.x, b.y, b.w, b.h, col, width); break;
    }
    userMaskLabel(o, col, r.Target, static_cast<int64_t>(i), b);
  }
  if (p.um.active && p.a.Viewer && userMaskDrawable(p)) {
    const auto m = p.a.Viewer->Mouse();
    p.um.frame.Draw(o, m.X, m.Y, 0xffffffff);
  }
}

}  // namespace quev::app::defect
