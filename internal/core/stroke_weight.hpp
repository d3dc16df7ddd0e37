// How strongly a defect or scene stroke acts at a pixel: bounds, render windows and weights.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gray.hpp"
#include "core/strokes.hpp"

namespace quev::core::detail {

// Left, top, width, height.
struct Box {
  double X = 0, Y = 0, W = 0, H = 0;
};

// Columns X0..X1-1 and rows Y0..Y1-1 of an image; empty when X0 >= X1 or Y0 >= Y1.
struct Window {
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
  int64_t Area() const { return Empty() ? 0 : (X1 - X0) * (Y1 - Y0); }
};

// Polygons with more corners than this are skipped: each painted pixel visits every edge.
inline constexpr size_t kMaxPolygonPoints = 65536;

Point strokeEnd(const DefectStroke& s);
Point sceneStrokeEnd(const SceneStroke& s);
Box shapeBounds(uint8_t shape, double x, double y, double x2, double y2, double r);
Box strokeBounds(const DefectStroke& s);
// A box that is not finite gives an empty window.
Window renderWindow(const Box& b, int64_t width, int64_t height);

double shapeWeight(double d, double radius, double softness);
double distanceToShape(uint8_t shape, double px, double py, double x, double y, Point end);
double rectWeight(double px, double py, double x0, double x1, double y0, double y1, double softness);
double ellipseWeight(const DefectStroke& s, double px, double py);
bool pointInPolygon(const std::vector<Point>& points, double px, double py);
double polygonWeight(const DefectStroke& s, double px, double py);
// The width of a polygon's soft edge, which depends on the stroke only.
double polygonRamp(const DefectStroke& s);
// polygonWeight with that width taken once for the stroke.
double polygonWeight(const DefectStroke& s, double ramp, double px, double py);
double applyProfile(uint8_t profile, double w);
double strokeWeight(double px, double py, Point end, const DefectStroke& s);
// The same with polygonRamp(s) given (any value for other shapes).
double strokeWeight(double px, double py, Point end, const DefectStroke& s, double ramp);
// What strokeWeight makes of a shape's weight w: the profile, then the grain.
double finishWeight(double w, double px, double py, const DefectStroke& s);

// polygonWeight along one row: the row's edge crossings taken once, and per edge the span of
// pixels its line comes within the soft edge of, outside which it is skipped. Gives
// polygonWeight's values bit for bit.
class polygonRow {
 public:
  polygonRow(const DefectStroke& s, double ramp, double py);
  double weight(double px) const;
  // weight(x) of pixels x0..x1-1 into out[0..].
  void weights(int64_t x0, int64_t x1, double* out) const;

 private:
  struct Span {
    double lo, hi;
  };
  const DefectStroke& s_;
  double ramp_, py_, far_ = 0;
  bool valid_ = false;
  std::vector<double> crossings_;
  std::vector<Span> near_;  // per edge; none when the ramp is not a positive number
  bool runs_ = false;       // whether weights may go by runs: near_ is there and all numbers
  std::vector<double> sorted_;
  std::vector<Span> merged_;
};
double applyAmplitude(double v, double w, const DefectStroke& s);

}  // namespace quev::core::detail
