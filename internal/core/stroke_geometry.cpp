// Stroke boxes, centres, containment and outline distances for the stroke editors.
#include "core/stroke_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "core/stroke_weight.hpp"

namespace quev::core {

void offsetToSegment(double px, double py, double ax, double ay, double bx, double by, double& ex, double& ey) {
  double dx = bx - ax, dy = by - ay;
  double len = dy * dy + dx * dx;
  if (len == 0) {
    ex = px - ax;
    ey = py - ay;
    return;
  }
  double t = std::clamp(((py - ay) * dy + (px - ax) * dx) / len, 0.0, 1.0);
  ex = px - (ax + dx * t);
  ey = py - (ay + t * dy);
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  double ex, ey;
  offsetToSegment(px, py, ax, ay, bx, by, ex, ey);
  return std::hypot(ex, ey);
}

StrokeBox StrokeBounds(const DefectStroke& s) {
  switch (s.Shape) {
    case ShapeSpot:
      return {s.X - s.Radius, s.Y - s.Radius, s.X + s.Radius, s.Y + s.Radius};
    case ShapeLine:
      return {std::min(s.X, s.X2) - s.Radius, std::min(s.Y, s.Y2) - s.Radius, std::max(s.X, s.X2) + s.Radius,
              std::max(s.Y, s.Y2) + s.Radius};
    case ShapeRect:
    case ShapeEllipse:
      return {std::min(s.X, s.X2), std::min(s.Y, s.Y2), std::max(s.X, s.X2), std::max(s.Y, s.Y2)};
    case ShapePolygon:
      if (!s.Points.empty()) {
        StrokeBox b{s.Points[0].X, s.Points[0].Y, s.Points[0].X, s.Points[0].Y};
        for (const Point& p : s.Points) {
          b.Left = std::min(b.Left, p.X);
          b.Top = std::min(b.Top, p.Y);
          b.Right = std::max(b.Right, p.X);
          b.Bottom = std::max(b.Bottom, p.Y);
        }
        return b;
      }
      [[fallthrough]];
    default:
      return {s.X, s.Y, s.X, s.Y};
  }
}

Point StrokeCenter(const DefectStroke& s) {
  StrokeBox b = StrokeBounds(s);
  return {(b.Left + b.Right) * 0.5, (b.Top + b.Bottom) * 0.5};
}

bool PointInPolygon(const std::vector<Point>& points, double x, double y) {
  return points.size() >= 3 && detail::pointInPolygon(points, x, y);
}

bool PointInEllipse(double x0, double y0, double x1, double y1, double x, double y) {
  double minx = std::min(x0, x1), maxx = std::max(x0, x1), miny = std::min(y0, y1), maxy = std::max(y0, y1);
  double a = (maxx - minx) * 0.5, b = (maxy - miny) * 0.5;
  if (!(a > 0) || !(b > 0)) return false;
  double nx = (x - (maxx + minx) * 0.5) / a, ny = (y - (maxy + miny) * 0.5) / b;
  return nx * nx + ny * ny <= 1;
}

namespace {

// Distances below 0 are inside; a NaN distance stays NaN, so a stroke at NaN is never hit.
double Outside(double d) { return d < 0 ? 0.0 : d; }

// The smaller distance, NaN when either is NaN.
double Nearer(double a, double b) { return std::isnan(a) || std::isnan(b) ? std::nan("") : std::min(a, b); }

}  // namespace

double StrokeDistance(const DefectStroke& s, double x, double y) {
  switch (s.Shape) {
    case ShapeSpot:
      return Outside(std::hypot(x - s.X, y - s.Y) - s.Radius);
    case ShapeLine:
      return Outside(distanceToSegment(x, y, s.X, s.Y, s.X2, s.Y2) - s.Radius);
    case ShapeRect: {
      if (std::isnan(s.X) || std::isnan(s.Y) || std::isnan(s.X2) || std::isnan(s.Y2) || std::isnan(x) || std::isnan(y))
        return std::nan("");
      double minx = std::min(s.X, s.X2), maxx = std::max(s.X, s.X2), miny = std::min(s.Y, s.Y2),
             maxy = std::max(s.Y, s.Y2);
      double dx = x < minx ? minx - x : (x > maxx ? x - maxx : 0);
      double dy = y < miny ? miny - y : (y > maxy ? y - maxy : 0);
      return std::hypot(dx, dy);
    }
    case ShapeEllipse: {
      if (std::isnan(s.X) || std::isnan(s.Y) || std::isnan(s.X2) || std::isnan(s.Y2) || std::isnan(x) || std::isnan(y))
        return std::nan("");
      if (PointInEllipse(s.X, s.Y, s.X2, s.Y2, x, y)) return 0;
      double minx = std::min(s.X, s.X2), maxx = std::max(s.X, s.X2), miny = std::min(s.Y, s.Y2),
             maxy = std::max(s.Y, s.Y2);
      double a = (maxx - minx) * 0.5, b = (maxy - miny) * 0.5;
      double dx = x - (maxx + minx) * 0.5, dy = y - (maxy + miny) * 0.5;
      if (a > 0 && b > 0) return Outside(std::hypot(dx / a, dy / b) - 1) * std::min(a, b);
      return std::hypot(dx, dy);
    }
    case ShapePolygon: {
      const auto& p = s.Points;
      if (p.size() >= 3) {
        double d = distanceToSegment(x, y, p.back().X, p.back().Y, p[0].X, p[0].Y);
        for (size_t i = 0; i + 1 < p.size(); ++i)
          d = Nearer(d, distanceToSegment(x, y, p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y));
        if (std::isnan(d)) return d;
        if (PointInPolygon(p, x, y)) return 0;
        return d;
      }
      if (!p.empty()) return std::hypot(x - p[0].X, y - p[0].Y);
      return std::hypot(x - s.X, y - s.Y);
    }
    default:
      return std::hypot(x - s.X, y - s.Y);
  }
}

}  // namespace quev::core
