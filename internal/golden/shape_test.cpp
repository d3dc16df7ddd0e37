// Shape coverage, bounds, painting with the grey gate, and erasing.
#include "golden/shape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/rng.hpp"

namespace quev::golden {
namespace {

Shape Rect(double x0, double y0, double x1, double y1) { return Shape{ShapeKind::Rect, {x0, y0}, {x1, y1}, {}}; }
Shape Ellipse(double x0, double y0, double x1, double y1) {
  return Shape{ShapeKind::Ellipse, {x0, y0}, {x1, y1}, {}};
}
Shape Polygon(std::vector<Pt> pts) { return Shape{ShapeKind::Polygon, {}, {}, std::move(pts)}; }

// A five-pointed star drawn in one stroke: its inner pentagon is crossed twice.
Shape Star(double cx, double cy, double r) {
  std::vector<Pt> pts;
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + k * 4 * M_PI / 5;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return Polygon(pts);
}

// The pixels a shape covers by painting it into a clear mask.
Mask Painted(const Shape& s, int64_t w, int64_t h) { return Add(NewMask(w, h), s, {}, 0); }

TEST(Shape, Coverage) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Shape shape;
    int64_t count;
    std::vector<std::pair<int, int>> in, out;
  };
  const Case cases[] = {
      {"rect", Rect(2, 3, 5, 7), 12, {{2, 3}, {4, 6}}, {{5, 3}, {2, 7}, {1, 3}}},
      {"rect swapped corners", Rect(5, 7, 2, 3), 12, {{2, 3}, {4, 6}}, {{5, 6}}},
      {"rect between centres", Rect(2.6, 3, 2.9, 7), 0, {}, {}},
      {"rect partly outside", Rect(-5, -5, 2, 1), 2, {{0, 0}, {1, 0}}, {{2, 0}}},
      {"rect wholly outside", Rect(20, 20, 30, 30), 0, {}, {}},
      {"rect to infinity", Rect(-inf, 8, inf, inf), 32, {{0, 8}, {15, 9}}, {{0, 7}}},
      {"ellipse", Ellipse(0, 0, 4, 4), 12, {{0, 1}, {1, 0}, {2, 2}}, {{0, 0}, {3, 3}}},
      {"ellipse zero width", Ellipse(3, 0, 3, 4), 0, {}, {}},
      {"triangle", Polygon({{0, 0}, {4, 0}, {0, 4}}), 6, {{0, 0}, {2, 0}, {0, 2}}, {{3, 0}, {1, 2}}},
      {"two vertices", Polygon({{0, 0}, {4, 4}}), 0, {}, {}},
      {"bow tie", Polygon({{0, 0}, {8, 8}, {8, 0}, {0, 8}}), 32, {{0, 1}, {2, 3}, {7, 0}, {4, 3}}, {{3, 0}, {3, 3}, {1, 0}}},
      {"unknown kind", Shape{static_cast<ShapeKind>(7), {0, 0}, {9, 9}, {}}, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Mask m = Painted(c.shape, 16, 10);
    EXPECT_EQ(m.Count(), c.count);
    for (auto [x, y] : c.in) EXPECT_TRUE(m.At(x, y)) << x << "," << y;
    for (auto [x, y] : c.out) EXPECT_FALSE(m.At(x, y)) << x << "," << y;
  }
}

TEST(Shape, EdgesOfTheContainsTest) {
  struct Case {
    Shape shape;
    double x, y;
    bool in;
  };
  const Case cases[] = {
      {Rect(2, 3, 5, 7), 2, 3, true},        // left and top edges inside
      {Rect(2, 3, 5, 7), 5, 4, false},       // right edge outside
      {Rect(2, 3, 5, 7), 3, 7, false},       // bottom edge outside
      {Ellipse(0, 0, 4, 4), 2, 0, true},     // boundary inside
      {Ellipse(0, 0, 4, 4), 4, 2, true},
      {Ellipse(0, 0, 4, 4), 0.5, 0.5, false},
      {Ellipse(0, 4, 4, 4), 2, 4, false},    // zero height
      {Polygon({{0, 0}, {4, 0}, {0, 4}}), 0, 0, true},
      {Polygon({{0, 0}, {4, 0}, {0, 4}}), 2, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shape.Contains(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(Shape, StarKeepsItsInnerPentagonClear) {
  const Shape star = Star(50, 50, 40);
  const Mask m = Painted(star, 100, 100);
  EXPECT_FALSE(m.At(50, 50));
  EXPECT_FALSE(star.Contains(50.5, 50.5));
  EXPECT_TRUE(m.At(50, 15));  // in the top point
  EXPECT_GT(m.Count(), 500);
}

TEST(Shape, ScanlinePaintingMatchesThePointTest) {
  // Painting and erasing go by scanlines with an edge table; both must agree with the point
  // test at every centre.
  core::Rng rng = core::NewRng(5);
  Mask full = NewMask(60, 40);
  std::fill(full.Pix.begin(), full.Pix.end(), 1);
  for (int k = 0; k < 40; ++k) {
    std::vector<Pt> pts;
    const int n = 3 + k % 9;
    for (int i = 0; i < n; ++i) {
      // Half of the polygons on whole and half pixel positions, where ties happen.
      double x = rng.Uniform() * 80 - 10, y = rng.Uniform() * 60 - 10;
      if (k % 2 == 0) x = std::round(x * 2) / 2, y = std::round(y * 2) / 2;
      pts.push_back({x, y});
    }
    const Shape s = Polygon(pts);
    const Mask painted = Painted(s, 60, 40);
    const Mask erased = Erase(full, s);
    for (size_t i = 0; i < painted.Pix.size(); ++i) {
      const bool in = s.Contains(double(i % 60) + 0.5, double(i / 60) + 0.5);
      ASSERT_EQ(painted.Pix[i], in) << "polygon " << k << " pixel " << i;
      ASSERT_EQ(erased.Pix[i], !in) << "polygon " << k << " pixel " << i;
    }
  }
}

TEST(Shape, Bounds) {
  struct Case {
    Shape shape;
    int64_t w, h;
    PixelBox want;
  };
  const Case cases[] = {
      {Rect(2.6, 3, 2.9, 7), 16, 10, {2, 3, 3, 7}},
      {Rect(-3.5, -1, 40, 4.2), 16, 10, {0, 0, 16, 5}},
      {Rect(2, 3, 2, 7), 16, 10, {}},
      {Rect(2, 3, 5, 7), 0, 10, {}},
      {Rect(20, 3, 25, 7), 16, 10, {}},
      {Polygon({{1.5, 1}, {4, 8.5}, {0.2, 3}}), 16, 10, {0, 1, 4, 9}},
      {Polygon({{1, 1}, {std::nan(""), 2}, {3, 3}}), 16, 10, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shape.Bounds(c.w, c.h), c.want);
}

TEST(Shape, GreyGateAndErase) {
  Mask m = NewMask(4, 1);
  m.Pix = {0, 0, 1, 0};
  const std::vector<uint8_t> gray = {200, 100, 50, 128};
  const Shape all = Rect(0, 0, 4, 1);
  using V = std::vector<uint8_t>;
  EXPECT_EQ(Add(m, all, gray, 128).Pix, (V{1, 0, 1, 1}));  // dark pixels keep their state
  EXPECT_EQ(Add(m, Polygon({{0, 0}, {4, 0}, {4, 1}, {0, 1}}), gray, 128).Pix, (V{1, 0, 1, 1}));
  EXPECT_EQ(Add(m, all, std::span(gray).first(3), 128).Pix, (V{1, 1, 1, 1}));  // wrong size: no gate
  EXPECT_EQ(Add(m, all, gray, 0).Pix, (V{1, 1, 1, 1}));
  EXPECT_EQ(Erase(Add(m, all, gray, 0), Rect(1, 0, 3, 1)).Pix, (V{1, 0, 0, 1}));
  EXPECT_EQ(m.Pix, (V{0, 0, 1, 0}));  // the input is untouched
  EXPECT_FALSE(Add(std::optional<Mask>{}, all, gray, 0).has_value());
  const Mask bad{4, 1, {1}};
  EXPECT_EQ(Add(bad, all, gray, 0).Pix, bad.Pix);
}

}  // namespace
}  // namespace quev::golden
