#include "core/stroke_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quev::core {
namespace {

DefectStroke Shape(DefectShape shape, double x, double y, double x2, double y2, double r) {
  DefectStroke s;
  s.Shape = shape;
  s.X = x;
  s.Y = y;
  s.X2 = x2;
  s.Y2 = y2;
  s.Radius = r;
  return s;
}

TEST(StrokeGeometry, BoundsAndCentres) {
  DefectStroke poly = Shape(ShapePolygon, 50, 50, 0, 0, 9);
  poly.Points = {{0, 0}, {10, 0}, {10, 2}, {10, 6}};
  DefectStroke empty = Shape(ShapePolygon, 4, 5, 0, 0, 9);
  struct Case {
    const char* name;
    DefectStroke s;
    StrokeBox want;
  } cases[] = {
      {"spot", Shape(ShapeSpot, 10, 10, 0, 0, 3), {7, 7, 13, 13}},
      {"line", Shape(ShapeLine, 10, 0, 0, 4, 1), {-1, -1, 11, 5}},
      {"rect given backwards", Shape(ShapeRect, 10, 10, 0, 0, 5), {0, 0, 10, 10}},
      {"ellipse ignores radius", Shape(ShapeEllipse, 0, 4, 10, 0, 5), {0, 0, 10, 4}},
      {"polygon", poly, {0, 0, 10, 6}},
      {"polygon without points", empty, {4, 5, 4, 5}},
      {"unknown shape", Shape(static_cast<DefectShape>(9), 3, 2, 8, 8, 4), {3, 2, 3, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(StrokeBounds(c.s), c.want) << c.name;
  // The centre of the box, not the mean of the points (which would be 7.5, 2).
  EXPECT_EQ(StrokeCenter(poly), (Point{5, 3}));
}

TEST(StrokeGeometry, Containment) {
  std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(PointInPolygon(square, 5, 5));
  EXPECT_FALSE(PointInPolygon(square, 11, 5));
  EXPECT_FALSE(PointInPolygon({{0, 0}, {10, 10}}, 5, 5));
  EXPECT_FALSE(PointInPolygon({}, 0, 0));
  // A concave outline: the notch is outside.
  std::vector<Point> notch = {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}};
  EXPECT_FALSE(PointInPolygon(notch, 5, 8));
  EXPECT_TRUE(PointInPolygon(notch, 2, 3));

  struct Case { double x, y; bool want; } cases[] = {{5, 2, true}, {10, 2, true}, {10, 4, false}, {0, 2, true}, {5, 4, true}};
  for (const auto& c : cases) EXPECT_EQ(PointInEllipse(0, 0, 10, 4, c.x, c.y), c.want) << c.x << "," << c.y;
  EXPECT_TRUE(PointInEllipse(10, 4, 0, 0, 5, 2));
  EXPECT_FALSE(PointInEllipse(3, 0, 3, 10, 3, 5));  // zero width
}

TEST(StrokeGeometry, Distances) {
  DefectStroke poly = Shape(ShapePolygon, 0, 0, 0, 0, 0);
  poly.Points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  DefectStroke twoPoints = poly;
  twoPoints.Points = {{3, 4}, {50, 50}};
  DefectStroke noPoints = Shape(ShapePolygon, 1, 1, 0, 0, 0);
  struct Case {
    const char* name;
    DefectStroke s;
    double x, y, want;
  } cases[] = {
      {"spot inside", Shape(ShapeSpot, 10, 10, 0, 0, 3), 10, 12, 0},
      {"spot outside", Shape(ShapeSpot, 10, 10, 0, 0, 3), 10, 15, 2},
      {"line side", Shape(ShapeLine, 0, 0, 10, 0, 1), 5, 4, 3},
      {"line beyond start", Shape(ShapeLine, 0, 0, 10, 0, 1), -3, 4, 4},
      {"rect corner", Shape(ShapeRect, 10, 10, 0, 0, 0), 13, 14, 5},
      {"rect edge", Shape(ShapeRect, 10, 10, 0, 0, 0), 10, 5, 0},
      {"ellipse inside", Shape(ShapeEllipse, 0, 0, 10, 4, 0), 5, 2, 0},
      {"ellipse outside", Shape(ShapeEllipse, 0, 0, 10, 4, 0), 15, 2, 2},
      {"flat ellipse", Shape(ShapeEllipse, 2, 0, 2, 10, 0), 5, 9, 5},
      {"polygon inside", poly, 5, 5, 0},
      {"polygon outside", poly, 13, 14, 5},
      {"polygon closing edge", poly, -2, 5, 2},
      {"two-point polygon", twoPoints, 0, 0, 5},
      {"polygon without points", noPoints, 4, 5, 5},
      {"unknown shape", Shape(static_cast<DefectShape>(7), 1, 1, 0, 0, 9), 4, 5, 5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrokeDistance(c.s, c.x, c.y), c.want) << c.name;
}

// A stroke or a point at NaN is never hit: the distance stays NaN instead of reading as inside.
TEST(StrokeGeometry, NaNDistanceIsNoHit) {
  const double nan = std::nan("");
  DefectStroke poly = Shape(ShapePolygon, 0, 0, 0, 0, 0);
  poly.Points = {{0, 0}, {10, 0}, {nan, 10}, {0, 10}};
  struct Case {
    const char* name;
    DefectStroke s;
    double x, y;
  } cases[] = {
      {"spot radius", Shape(ShapeSpot, 10, 10, 0, 0, nan), 10, 12},
      {"spot centre", Shape(ShapeSpot, nan, 10, 0, 0, 3), 10, 12},
      {"line end", Shape(ShapeLine, 0, 0, nan, 0, 1), 5, 0},
      {"rect corner", Shape(ShapeRect, 0, 0, nan, 10, 0), 5, 5},
      {"rect point", Shape(ShapeRect, 0, 0, 10, 10, 0), nan, 5},
      {"ellipse corner", Shape(ShapeEllipse, 0, 0, 10, nan, 0), 5, 2},
      {"polygon point", poly, 5, 5},
  };
  for (const auto& c : cases) EXPECT_TRUE(std::isnan(StrokeDistance(c.s, c.x, c.y))) << c.name;
}

}  // namespace
}  // namespace quev::core
