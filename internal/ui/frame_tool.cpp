// Frame tool gestures and previews.
#include "ui/frame_tool.hpp"

#include <cmath>

namespace quev::ui {
namespace {

// A rectangle or ellipse narrower or lower than this (image px) is dropped.
constexpr double kMinFrameSide = 2;
// Polygon presses closer than this to the last vertex add nothing.
constexpr double kMinVertexGap = 0.5;
constexpr int kEllipseSegments = 64;
constexpr double kPi = 3.141592653589793;

}  // namespace

FrameTool NewFrameTool(FrameKind kind) { return FrameTool(kind); }

FrameTool::Handled FrameTool::Pointer(const PointerEvent& e) {
  const core::Point p{e.X, e.Y};
  switch (kind_) {
    case FrameRect:
    case FrameEllipse:
      switch (e.Kind) {
        case PointerPress:
          dragging_ = true;
          start_ = cur_ = p;
          return {true, std::nullopt};
        case PointerDrag:
          if (dragging_) cur_ = p;
          return {true, std::nullopt};
        case PointerRelease: {
          if (!dragging_) return {false, std::nullopt};
          dragging_ = false;
          // The frame ends at the last drag position, not at the release.
          if (std::fabs(cur_.X - start_.X) >= kMinFrameSide && std::fabs(cur_.Y - start_.Y) >= kMinFrameSide)
            return {true, FrameResult{kind_, start_, cur_, {}}};
          return {true, std::nullopt};
        }
        default:
          return {false, std::nullopt};
      }
    case FramePolygon:
      switch (e.Kind) {
        case PointerPress:
          if (points_.empty() || std::hypot(p.X - points_.back().X, p.Y - points_.back().Y) > kMinVertexGap)
            points_.push_back(p);
          return {true, std::nullopt};
        case PointerRightClick: {
          if (points_.size() < 3) return {true, std::nullopt};
          FrameResult r{FramePolygon, {}, {}, points_};
          points_.clear();
          return {true, std::move(r)};
        }
        default:
          return {true, std::nullopt};
      }
  }
  return {false, std::nullopt};
}

void FrameTool::Reset() {
  dragging_ = false;
  points_.clear();
}

void FrameTool::Undo() {
  if (kind_ == FramePolygon && !points_.empty()) points_.pop_back();
}

void FrameTool::Draw(Overlay& o, double mx, double my, ImU32 col) const {
  switch (kind_) {
    case FrameRect:
      if (dragging_)
        o.DashedRect(std::min(start_.X, cur_.X), std::min(start_.Y, cur_.Y), std::fabs(cur_.X - start_.X),
                     std::fabs(cur_.Y - start_.Y), col, 1);
      break;
    case FrameEllipse:
      if (dragging_) drawEllipseOutline(o, start_.X, start_.Y, cur_.X, cur_.Y, col, 1);
      break;
    case FramePolygon: {
      if (points_.empty()) break;
      for (size_t i = 1; i < points_.size(); ++i)
        o.Line(points_[i - 1].X, points_[i - 1].Y, points_[i].X, points_[i].Y, col, 1);
      o.Line(points_.back().X, points_.back().Y, mx, my, col, 1);
      if (points_.size() >= 2) o.Line(mx, my, points_.front().X, points_.front().Y, col, 1);
      for (const core::Point& p : points_) {
        const ImVec2 s = o.ToScreen(p.X, p.Y);
        o.DL->AddRectFilled(ImVec2(s.x - 2, s.y - 2), ImVec2(s.x + 2, s.y + 2), col);
      }
      break;
    }
  }
}

void drawEllipseOutline(Overlay& o, double x0, double y0, double x1, double y1, ImU32 col, float thickness) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double rx = std::fabs(x1 - x0) / 2, ry = std::fabs(y1 - y0) / 2;
  double px = cx + rx, py = cy;
  for (int k = 1; k <= kEllipseSegments; ++k) {
    const double a = k * 2 * kPi / kEllipseSegments;
    const double nx = cx + rx * std::cos(a), ny = cy + ry * std::sin(a);
    o.Line(px, py, nx, ny, col, thickness);
    px = nx;
    py = ny;
  }
}

void drawPolygonOutline(Overlay& o, std::span<const core::Point> points, ImU32 col, float thickness) {
  if (points.size() < 2) return;
  for (size_t i = 1; i < points.size(); ++i) o.Line(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, col, thickness);
  o.Line(points.back().X, points.back().Y, points.front().X, points.front().Y, col, thickness);
}

}  // namespace quev::ui
