// Shape coverage, bounds and painting; polygons are covered by scanlines.
#include "golden/shape.hpp"

#include <algorithm>
#include <cmath>

namespace quev::golden {
namespace {

struct Extent {
  double minX, maxX, minY, maxY;
};

Extent CornerExtent(const Shape& s) {
  return {std::min(s.P0.X, s.P1.X), std::max(s.P0.X, s.P1.X), std::min(s.P0.Y, s.P1.Y), std::max(s.P0.Y, s.P1.Y)};
}

bool RectContains(const Shape& s, double x, double y) {
  const Extent e = CornerExtent(s);
  return e.minX <= x && x < e.maxX && e.minY <= y && y < e.maxY;
}

bool EllipseContains(const Shape& s, double x, double y) {
  const Extent e = CornerExtent(s);
  const double rx = (e.maxX - e.minX) / 2, ry = (e.maxY - e.minY) / 2;
  if (!(rx > 0) || !(ry > 0)) return false;
  const double cx = (e.minX + e.maxX) / 2, cy = (e.minY + e.maxY) / 2;
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

bool PolygonContains(const std::vector<Pt>& p, double x, double y) {
  const size_t n = p.size();
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    if ((y < p[j].Y) != (y < p[i].Y) && x < p[i].X + (y - p[i].Y) * (p[j].X - p[i].X) / (p[j].Y - p[i].Y))
      inside = !inside;
  }
  return inside;
}

// floor or ceil of v clamped to lo..hi before the conversion, so infinities stay defined.
int64_t ClampedIndex(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v) || v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);
}

// The first row y of lo..hi whose centre y + 0.5 is at or below v (hi when none is).
int64_t FirstRowFrom(double v, int64_t lo, int64_t hi) {
  int64_t r = ClampedIndex(std::ceil(v - 0.5), lo, hi);
  while (r > lo && static_cast<double>(r - 1) + 0.5 >= v) --r;
  while (r < hi && !(static_cast<double>(r) + 0.5 >= v)) ++r;
  return r;
}

// One polygon edge, from vertex j to vertex i, and the rows y0 <= y < y1 whose centre it
// crosses: min(Y) <= y + 0.5 < max(Y), as in the even-odd test.
struct Edge {
  int64_t y0, y1;
  size_t i, j;
};

// Scanline fill with an edge table: each row looks only at the edges that cross it, so a
// polygon costs its edges once plus its crossings, not vertices times rows.
void PolygonRuns(const std::vector<Pt>& p, const PixelBox& box, const CoveredRun& run) {
  const size_t n = p.size();
  std::vector<Edge> edges;
  edges.reserve(n);
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double lo = std::min(p[i].Y, p[j].Y), hi = std::max(p[i].Y, p[j].Y);
    if (!(lo < hi)) continue;
    const int64_t y0 = FirstRowFrom(lo, box.Y0, box.Y1), y1 = FirstRowFrom(hi, box.Y0, box.Y1);
    if (y0 < y1) edges.push_back({y0, y1, i, j});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<double> xs;
  size_t next = 0;
  for (int64_t y = box.Y0; y < box.Y1; ++y) {
    std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
    if (active.empty()) {
      if (next == edges.size()) break;
      y = std::max(y, edges[next].y0);
    }
    for (; next < edges.size() && edges[next].y0 <= y; ++next) active.push_back(&edges[next]);
    const double yc = static_cast<double>(y) + 0.5;
    xs.clear();
    for (const Edge* e : active) {
      const Pt& a = p[e->i];
      const Pt& b = p[e->j];
      const double x = (yc - a.Y) * (b.X - a.X) / (b.Y - a.Y) + a.X;
      // An edge through infinity crosses nowhere, as in the even-odd test (x < NaN fails).
      if (!std::isnan(x)) xs.push_back(x);
    }
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Pixels whose centre lies in [a, b).
      const int64_t from = ClampedIndex(std::ceil(xs[k] - 0.5), box.X0, box.X1);
      const int64_t to = ClampedIndex(std::ceil(xs[k + 1] - 0.5), box.X0, box.X1);
      if (from < to) run(y, from, to);
    }
  }
}

// Rectangles and ellipses: the runs of pixels whose centres the shape contains.
void CornerRuns(const Shape& s, const PixelBox& box, const CoveredRun& run) {
  for (int64_t y = box.Y0; y < box.Y1; ++y) {
    const double yc = static_cast<double>(y) + 0.5;
    for (int64_t x = box.X0; x < box.X1;) {
      if (!s.Contains(static_cast<double>(x) + 0.5, yc)) {
        ++x;
        continue;
      }
      const int64_t from = x;
      while (x < box.X1 && s.Contains(static_cast<double>(x) + 0.5, yc)) ++x;
      run(y, from, x);
    }
  }
}

// Paints (set) or erases the shape in place; the grey gate applies to painting only.
void EditShape(Mask& m, const Shape& s, bool paint, std::span<const uint8_t> gray, int minGV) {
  if (!m.Valid()) return;
  const bool gate = paint && minGV >= 1 && gray.size() == m.Pix.size();
  const uint8_t* g = gate ? gray.data() : nullptr;
  CoveredRuns(s, m.W, m.H, [&](int64_t y, int64_t x0, int64_t x1) {
    uint8_t* row = m.Pix.data() + y * m.W;
    const uint8_t* gr = g != nullptr ? g + y * m.W : nullptr;
    for (int64_t x = x0; x < x1; ++x) {
      if (!paint) row[x] = 0;
      else if (gr == nullptr || gr[x] >= minGV) row[x] = 1;
    }
  });
}

}  // namespace

bool Shape::Contains(double x, double y) const {
  switch (Kind) {
    case ShapeKind::Rect:
      return RectContains(*this, x, y);
    case ShapeKind::Ellipse:
      return EllipseContains(*this, x, y);
    case ShapeKind::Polygon:
      return PolygonContains(Points, x, y);
  }
  return false;
}

PixelBox Shape::Bounds(int64_t w, int64_t h) const {
  if (w <= 0 || h <= 0) return {};
  Extent e;
  switch (Kind) {
    case ShapeKind::Rect:
    case ShapeKind::Ellipse:
      if (P0.X == P1.X || P0.Y == P1.Y) return {};
      if (std::isnan(P0.X) || std::isnan(P0.Y) || std::isnan(P1.X) || std::isnan(P1.Y)) return {};
      e = CornerExtent(*this);
      break;
    case ShapeKind::Polygon:
      if (Points.size() < 3) return {};
      e = {Points[0].X, Points[0].X, Points[0].Y, Points[0].Y};
      for (const Pt& p : Points) {
        // A NaN vertex makes every edge test at it fail; its extent is not defined.
        if (std::isnan(p.X) || std::isnan(p.Y)) return {};
        e.minX = std::min(e.minX, p.X);
        e.maxX = std::max(e.maxX, p.X);
        e.minY = std::min(e.minY, p.Y);
        e.maxY = std::max(e.maxY, p.Y);
      }
      break;
    default:
      return {};
  }
  PixelBox b{ClampedIndex(std::floor(e.minX), 0, w), ClampedIndex(std::floor(e.minY), 0, h),
             ClampedIndex(std::ceil(e.maxX), 0, w), ClampedIndex(std::ceil(e.maxY), 0, h)};
  if (b.Empty()) return {};
  return b;
}

void CoveredRuns(const Shape& s, int64_t w, int64_t h, const CoveredRun& run) {
  const PixelBox box = s.Bounds(w, h);
  if (box.Empty()) return;
  if (s.Kind == ShapeKind::Polygon) PolygonRuns(s.Points, box, run);
  else CornerRuns(s, box, run);
}

Mask Add(const Mask& m, const Shape& s, std::span<const uint8_t> gray, int minGV) {
  Mask out = m.Clone();
  EditShape(out, s, true, gray, minGV);
  return out;
}

std::optional<Mask> Add(const std::optional<Mask>& m, const Shape& s, std::span<const uint8_t> gray, int minGV) {
  if (!m) return std::nullopt;
  return Add(*m, s, gray, minGV);
}

Mask Erase(const Mask& m, const Shape& s) {
  Mask out = m.Clone();
  EditShape(out, s, false, {}, 0);
  return out;
}

std::optional<Mask> Erase(const std::optional<Mask>& m, const Shape& s) {
  if (!m) return std::nullopt;
  return Erase(*m, s);
}

}  // namespace quev::golden
