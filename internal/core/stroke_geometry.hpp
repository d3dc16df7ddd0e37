// Hit tests and outlines of defect strokes for editors, matching what the renderer paints.
#pragma once

#include <vector>

#include "core/gray.hpp"
#include "core/strokes.hpp"

namespace quev::core {

// Corner pairs, unlike the renderer's (left, top, width, height).
struct StrokeBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const StrokeBox&) const = default;
};

StrokeBox StrokeBounds(const DefectStroke& s);
Point StrokeCenter(const DefectStroke& s);
// Even-odd rule; fewer than three points contain nothing.
bool PointInPolygon(const std::vector<Point>& points, double x, double y);
// The boundary is inside; a box of zero width or height contains nothing.
bool PointInEllipse(double x0, double y0, double x1, double y1, double x, double y);
// Distance to the stroke's outline, 0 inside.
double StrokeDistance(const DefectStroke& s, double x, double y);

// Shared with the renderer.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by);
// The offset from the segment's nearest point to (px, py), whose length distanceToSegment is.
void offsetToSegment(double px, double py, double ax, double ay, double bx, double by, double& ex, double& ey);

}  // namespace quev::core
