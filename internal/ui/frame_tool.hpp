// The frame tool: drawing a rectangle, ellipse or polygon with the viewer's pointer events.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/gray.hpp"
#include "imgui.h"
#include "ui/viewer.hpp"

namespace quev::ui {

enum FrameKind : int {
  FrameRect = 0,     // dragged from corner to corner
  FrameEllipse = 1,  // dragged over its bounding box
  FramePolygon = 2,  // entered point by point
};

// A finished frame in image pixels.
struct FrameResult {
  FrameKind Kind = FrameRect;
  core::Point P0, P1;               // start and end corner, not normalised (rectangle, ellipse)
  std::vector<core::Point> Points;  // the polygon's vertices in entry order, at least 3
};

class FrameTool {
 public:
  struct Handled {
    bool handled = false;
    std::optional<FrameResult> frame;
  };

  explicit FrameTool(FrameKind kind) : kind_(kind) {}

  FrameKind Kind() const { return kind_; }
  // Feeds one viewer event.
  Handled Pointer(const PointerEvent& e);
  // The frame in progress; (mx, my) is the pointer in image pixels.
  void Draw(Overlay& o, double mx, double my, ImU32 col) const;
  void Reset();
  // Dragging, or a polygon with at least one vertex.
  bool Busy() const { return dragging_ || !points_.empty(); }
  // Drops a polygon's last vertex.
  void Undo();
  const std::vector<core::Point>& Points() const { return points_; }

 private:
  FrameKind kind_;
  bool dragging_ = false;
  core::Point start_, cur_;
  std::vector<core::Point> points_;
};

// An idle tool of that kind.
FrameTool NewFrameTool(FrameKind kind);

// The ellipse inscribed in the box, as 64 segments from the rightmost point.
void drawEllipseOutline(Overlay& o, double x0, double y0, double x1, double y1, ImU32 col, float thickness);
// The closed outline; nothing for fewer than 2 points.
void drawPolygonOutline(Overlay& o, std::span<const core::Point> points, ImU32 col, float thickness);

}  // namespace quev::ui
