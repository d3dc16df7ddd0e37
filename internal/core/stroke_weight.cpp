// Stroke bounds, render windows, edge weights, profiles, grain and amplitude modes.
#include "core/stroke_weight.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/product.hpp"
#include "core/stroke_geometry.hpp"

namespace quev::core::detail {

Point strokeEnd(const DefectStroke& s) {
  if (s.Shape == ShapeLine || s.Shape == ShapeRect || s.Shape == ShapeEllipse) return {s.X2, s.Y2};
  return {s.X, s.Y};
}

Point sceneStrokeEnd(const SceneStroke& s) {
  if (s.Shape == ShapeLine || s.Shape == ShapeRect) return {s.X2, s.Y2};
  return {s.X, s.Y};
}

Box shapeBounds(uint8_t shape, double x, double y, double x2, double y2, double r) {
  const double minx = std::min(x, x2), maxx = std::max(x, x2), miny = std::min(y, y2), maxy = std::max(y, y2);
  if (shape == ShapeRect) return {minx, miny, maxx - minx, maxy - miny};
  if (shape == ShapeLine) return {minx - r, miny - r, (maxx + r) - (minx - r), (maxy + r) - (miny - r)};
  return {x - r, y - r, (x + r) - (x - r), (y + r) - (y - r)};
}

Box strokeBounds(const DefectStroke& s) {
  switch (s.Shape) {
    case ShapeLine: {
      Point e = strokeEnd(s);
      return shapeBounds(ShapeLine, s.X, s.Y, e.X, e.Y, s.Radius);
    }
    case ShapeRect:
    case ShapeEllipse:
      return shapeBounds(ShapeRect, s.X, s.Y, s.X2, s.Y2, 0);
    case ShapePolygon: {
      if (s.Points.empty()) return {};
      double minx = s.Points[0].X, maxx = minx, miny = s.Points[0].Y, maxy = miny;
      for (const Point& p : s.Points) {
        minx = std::min(minx, p.X);
        maxx = std::max(maxx, p.X);
        miny = std::min(miny, p.Y);
        maxy = std::max(maxy, p.Y);
      }
      return {minx, miny, maxx - minx, maxy - miny};
    }
    default:
      return shapeBounds(ShapeSpot, s.X, s.Y, s.X, s.Y, s.Radius);
  }
}

Window renderWindow(const Box& b, int64_t width, int64_t height) {
  auto span = [](double start, double size, int64_t limit, int64_t& lo, int64_t& hi) {
    // A box that is not a finite number touches nothing (std::max(0.0, NaN) would be 0).
    const bool finite = std::isfinite(start) && std::isfinite(size);
    double a = std::max(0.0, std::floor(start));
    double e = std::min(static_cast<double>(limit), std::floor(start + size) + 1);
    if (!finite || !(a < e)) {
      lo = hi = 0;
      return;
    }
    lo = static_cast<int64_t>(a);
    hi = static_cast<int64_t>(e);
  };
  Window w;
  span(b.X, b.W, width, w.X0, w.X1);
  span(b.Y, b.H, height, w.Y0, w.Y1);
  if (w.Empty()) return {};
  return w;
}

double shapeWeight(double d, double radius, double softness) {
  if (radius <= 0) return 0;
  double core = (1 - softness) * radius;
  if (d <= core) return 1;
  if (d >= radius) return 0;
  return (radius - d) / (radius - core);
}

double distanceToShape(uint8_t shape, double px, double py, double x, double y, Point end) {
  if (shape == ShapeSpot) return std::hypot(px - x, py - y);
  return distanceToSegment(px, py, x, y, end.X, end.Y);
}

double rectWeight(double px, double py, double x0, double x1, double y0, double y1, double softness) {
  double h = std::min(std::min(px - x0, x1 - px), std::min(py - y0, y1 - py));
  if (h < 0) return 0;
  double ramp = softness * std::max(0.5, 0.5 * std::min(x1 - x0, y1 - y0));
  if (ramp <= 0 || h >= ramp) return 1;
  return h / ramp;
}

double ellipseWeight(const DefectStroke& s, double px, double py) {
  double a = std::fabs(s.X2 - s.X) * 0.5, b = 0.5 * std::fabs(s.Y2 - s.Y);
  if (a == 0 || b == 0) return 0;
  double nx = (px - (s.X2 + s.X) * 0.5) / a, ny = (py - (s.Y2 + s.Y) * 0.5) / b;
  return shapeWeight(std::sqrt(nx * nx + ny * ny), 1, s.Softness);
}

bool pointInPolygon(const std::vector<Point>& points, double px, double py) {
  const size_t n = points.size();
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point& a = points[i];
    const Point& b = points[j];
    if ((py < b.Y) != (py < a.Y) && px < (b.X - a.X) * (py - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
  }
  return inside;
}

namespace {

// Takes edge i (0: the closing edge from the last point to the first, else from point i - 1 to
// point i) into the nearest length d when its squared length is within far; false where that
// is not a number.
bool nearerEdge(const std::vector<Point>& pts, size_t i, double px, double py, double far, double& d) {
  const Point& a = pts[i == 0 ? pts.size() - 1 : i - 1];
  const Point& b = pts[i];
  double ex, ey;
  offsetToSegment(px, py, a.X, a.Y, b.X, b.Y, ex, ey);
  const double q = ex * ex + ey * ey;
  if (q > far) return true;
  if (!(q <= far)) return false;
  d = std::min(d, std::hypot(ex, ey));
  return true;
}

}  // namespace

double polygonRamp(const DefectStroke& s) {
  Box box = strokeBounds(s);
  return std::max(0.5, 0.5 * std::min(box.W, box.H)) * s.Softness;
}

double polygonWeight(const DefectStroke& s, double px, double py) { return polygonWeight(s, polygonRamp(s), px, py); }

double polygonWeight(const DefectStroke& s, double ramp, double px, double py) {
  const auto& pts = s.Points;
  if (pts.size() < 3 || pts.size() > kMaxPolygonPoints || !pointInPolygon(pts, px, py)) return 0;
  if (s.Softness <= 0) return 1;
  if (ramp <= 0) return 1;
  const size_t n = pts.size();
  if (std::isfinite(ramp)) {
    // Only edges nearer than the ramp change the weight, so only they need their length. An
    // edge whose squared length exceeds the ramp's square by more than any rounding there and
    // in hypot has a length of at least the ramp; the weight is then that of the nearest edge
    // below the ramp, else 1, exactly as with every length taken.
    const double far = ramp * ramp * (1 + 1e-9);
    double d = std::numeric_limits<double>::infinity();
    bool exact = true;
    for (size_t i = 0; i < n && exact; ++i) exact = nearerEdge(pts, i, px, py, far, d);
    // Not a number: the plain order of minima below decides.
    if (exact) return d >= ramp ? 1 : d / ramp;
  }
  double d = distanceToSegment(px, py, pts.back().X, pts.back().Y, pts[0].X, pts[0].Y);
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    d = std::min(d, distanceToSegment(px, py, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y));
  if (d >= ramp) return 1;
  return d / ramp;
}

double applyProfile(uint8_t profile, double w) {
  if (profile != ProfileGaussian) return w;
  if (w <= 0) return 0;
  if (w >= 1) return 1;
  return std::exp((1 - w) * (-4.5 * (1 - w)));
}

double strokeWeight(double px, double py, Point end, const DefectStroke& s) {
  return strokeWeight(px, py, end, s, s.Shape == ShapePolygon ? polygonRamp(s) : 0);
}

double strokeWeight(double px, double py, Point end, const DefectStroke& s, double ramp) {
  double w;
  switch (s.Shape) {
    case ShapeRect:
      w = rectWeight(px, py, std::min(s.X, end.X), std::max(s.X, end.X), std::min(s.Y, end.Y), std::max(s.Y, end.Y),
                     s.Softness);
      break;
    case ShapeEllipse:
      w = ellipseWeight(s, px, py);
      break;
    case ShapePolygon:
      w = polygonWeight(s, ramp, px, py);
      break;
    default:
      w = shapeWeight(distanceToShape(s.Shape, px, py, s.X, s.Y, end), s.Radius, s.Softness);
  }
  return finishWeight(w, px, py, s);
}

double finishWeight(double w, double px, double py, const DefectStroke& s) {
  w = applyProfile(s.Profile, w);
  if (s.Grain > 0 && w > 0) {
    double u = hashGrain(static_cast<int64_t>(std::trunc(px)), static_cast<int64_t>(std::trunc(py)),
                         s.Seed == 0 ? 1u : s.Seed);
    w = std::max(0.0, (1 + s.Grain * (u * 2 - 1)) * w);
  }
  return w;
}

polygonRow::polygonRow(const DefectStroke& s, double ramp, double py) : s_(s), ramp_(ramp), py_(py) {
  const auto& pts = s.Points;
  valid_ = pts.size() >= 3 && pts.size() <= kMaxPolygonPoints;
  if (!valid_) return;
  // The crossings pointInPolygon finds on this row, with its expressions.
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Point& a = pts[i];
    const Point& b = pts[j];
    if ((py < b.Y) != (py < a.Y)) crossings_.push_back((b.X - a.X) * (py - a.Y) / (b.Y - a.Y) + a.X);
  }
  far_ = ramp * ramp * (1 + 1e-9);
  if (!std::isfinite(ramp) || !(ramp > 0)) return;
  // Per edge, the pixels of this row whose distance to the edge's line is at most the ramp (with
  // room for rounding): the segment is no nearer than its line, so only these need its length.
  const double reach = std::sqrt(far_) * (1 + 1e-6);
  const double inf = std::numeric_limits<double>::infinity();
  const size_t n = pts.size();
  near_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Point& a = pts[i == 0 ? n - 1 : i - 1];
    const Point& b = pts[i];
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len = std::sqrt(dx * dx + dy * dy), t = reach * len;
    const double c = (py - a.Y) * dx;  // the line's distance times len is |(px - a.X) * dy - c|
    Span& sp = near_[i];
    if (!std::isfinite(len) || !std::isfinite(c) || !std::isfinite(a.X)) {
      sp = {-inf, inf};
    } else if (dy == 0) {
      sp = std::fabs(c) > t * (1 + 1e-9) ? Span{inf, -inf} : Span{-inf, inf};
    } else {
      double lo = a.X + (c - t) / dy, hi = a.X + (c + t) / dy;
      if (lo > hi) std::swap(lo, hi);
      const double room = 1e-9 * (std::fabs(a.X) + (std::fabs(c) + t) / std::fabs(dy)) + 1e-9;
      sp = {lo - room, hi + room};
    }
  }
  // For whole rows: the crossings in order and the union of the edges' spans.
  sorted_ = crossings_;
  std::sort(sorted_.begin(), sorted_.end());
  runs_ = true;
  for (double c : sorted_) runs_ = runs_ && !std::isnan(c);
  std::vector<Span> spans = near_;
  for (const Span& sp : spans) runs_ = runs_ && !std::isnan(sp.lo) && !std::isnan(sp.hi);
  if (!runs_) return;
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  for (const Span& sp : spans) {
    if (!(sp.lo <= sp.hi)) continue;
    if (!merged_.empty() && sp.lo <= merged_.back().hi) merged_.back().hi = std::max(merged_.back().hi, sp.hi);
    else merged_.push_back(sp);
  }
}

void polygonRow::weights(int64_t x0, int64_t x1, double* out) const {
  if (!valid_) {
    std::fill(out, out + (x1 - x0), 0.0);
    return;
  }
  if (!runs_) {
    for (int64_t x = x0; x < x1; ++x) out[x - x0] = weight(static_cast<double>(x));
    return;
  }
  // A pixel outside every edge's span has no edge within the ramp: its weight is 1 inside the
  // polygon and 0 outside, by the parity of the crossings to its right.
  size_t ci = 0, si = 0;
  for (int64_t x = x0; x < x1; ++x) {
    const double px = static_cast<double>(x);
    while (ci < sorted_.size() && !(px < sorted_[ci])) ++ci;
    while (si < merged_.size() && merged_[si].hi < px) ++si;
    if (si < merged_.size() && merged_[si].lo <= px) {
      out[x - x0] = weight(px);
      continue;
    }
    out[x - x0] = (sorted_.size() - ci) % 2 == 1 ? 1.0 : 0.0;
  }
}

double polygonRow::weight(double px) const {
  if (!valid_) return 0;
  bool inside = false;
  for (double c : crossings_)
    if (px < c) inside = !inside;
  if (!inside) return 0;
  if (s_.Softness <= 0) return 1;
  if (ramp_ <= 0) return 1;
  if (near_.empty()) return polygonWeight(s_, ramp_, px, py_);
  const auto& pts = s_.Points;
  const size_t n = pts.size();
  double d = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < n; ++i) {
    if (!(px >= near_[i].lo && px <= near_[i].hi)) continue;
    if (!nearerEdge(pts, i, px, py_, far_, d)) return polygonWeight(s_, ramp_, px, py_);
  }
  return d >= ramp_ ? 1 : d / ramp_;
}

double applyAmplitude(double v, double w, const DefectStroke& s) {
  const bool dark = s.Kind == DefectDark;
  const double sign = dark ? -1 : 1;
  switch (s.Amplitude) {
    case AmplitudeRelative:
      return ((std::max(v, 0.0) * sign) * (s.RelativePct / 100)) * w + v;
    case AmplitudeTarget: {
      double target = s.HasTarget ? s.TargetGv : (dark ? 0 : 255);
      double b = (target - v) * w + v;
      return dark ? std::min(v, b) : std::max(v, b);
    }
    default:
      return v + (sign * s.DeltaGv) * w;
  }
}

}  // namespace quev::core::detail
