#include "inspect/exclusion.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/parallel.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect::detail {
namespace {

using testing::Pattern;

// Materials 0 left of column 10 and 1 from column 10 on.
Regions Split(int64_t w, int64_t h) {
  Regions r{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h)), {}};
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) r.Material[y * w + x] = x >= 10;
  return r;
}

std::vector<int64_t> ExcludedColumns(const Mask& m, int64_t w, int64_t h) {
  std::vector<int64_t> cols;
  for (int64_t x = 0; x < w; ++x) {
    int64_t n = 0;
    for (int64_t y = 0; y < h; ++y) n += m[y * w + x];
    if (n == h) cols.push_back(x);
    else EXPECT_EQ(n, 0) << "column " << x << " partly excluded";
  }
  return cols;
}

TEST(EdgeExclusion, BandIsMarginWideOnEachSideOfABoundary) {
  const Regions r = Split(20, 6);
  struct Case { int64_t margin; std::vector<int64_t> cols; } cases[] = {
      {1, {9, 10}},
      {3, {7, 8, 9, 10, 11, 12}},
  };
  for (const auto& c : cases) {
    const Mask m = edgeExclusion(r, c.margin);
    ASSERT_EQ(m.size(), 120u);
    EXPECT_EQ(ExcludedColumns(m, 20, 6), c.cols) << "margin " << c.margin;
  }
  EXPECT_TRUE(edgeExclusion(r, 0).empty());
}

TEST(EdgeExclusion, ImageBorderIsNoBoundary) {
  const Mask m = edgeExclusion(testing::OneMaterial(12, 9, 2), 5);
  ASSERT_EQ(m.size(), 108u);
  for (uint8_t v : m) EXPECT_EQ(v, 0);
}

TEST(EdgeExclusion, SkipMaskAndItsBand) {
  Regions r = testing::OneMaterial(7, 7, 0);
  r.Skip = Pattern({".......", ".......", ".......", "...#...", ".......", ".......", "......."});
  EXPECT_EQ(edgeExclusion(r, 0), r.Skip);
  // Margin 2: the ring around the skipped pixel is the boundary, grown by one.
  EXPECT_EQ(edgeExclusion(r, 2),
            Pattern({".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."}));
  // A skip mask of the wrong length takes no part.
  r.Skip.pop_back();
  EXPECT_TRUE(edgeExclusion(r, 0).empty());
  EXPECT_TRUE(edgeExclusion(Regions{}, 3).empty());
}

TEST(Grow, ChebyshevSquareAndCopyBelowOne) {
  const Mask in = Pattern({"#......", ".......", ".......", "......#"});
  EXPECT_EQ(grow(in, 7, 4, 0), in);
  EXPECT_EQ(grow(in, 7, 4, 2), Pattern({"###....", "###.###", "###.###", "....###"}));
  EXPECT_EQ(grow(in, 7, 4, 100), Mask(28, 1));
}

TEST(Grow, EveryRadiusMatchesTheChebyshevDefinition) {
  const int64_t w = 61, h = 47;
  Mask in(static_cast<size_t>(w * h), 0);
  uint32_t s = 3;
  for (auto& v : in) {
    s = s * 1664525u + 1013904223u;
    v = (s >> 24) < 3;
  }
  for (int64_t r : {1, 2, 8, 9, 20, 63}) {
    Mask want(in.size(), 0);
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) {
        if (!in[y * w + x]) continue;
        for (int64_t yy = std::max<int64_t>(0, y - r); yy <= std::min(h - 1, y + r); ++yy)
          for (int64_t xx = std::max<int64_t>(0, x - r); xx <= std::min(w - 1, x + r); ++xx) want[yy * w + xx] = 1;
      }
    EXPECT_EQ(grow(in, w, h, r), want) << "radius " << r;
  }
}

TEST(EdgeExclusion, SameMaskWithOneOrManyWorkers) {
  Regions r{64, 53, std::vector<uint8_t>(64 * 53), std::vector<uint8_t>(64 * 53)};
  for (size_t i = 0; i < r.Material.size(); ++i) {
    r.Material[i] = static_cast<uint8_t>((i * 2654435761u >> 7) % 4 == 0 ? (i / 9) % 4 : (i / 640) % 4);
    r.Skip[i] = (i % 97) == 0;
  }
  Mask one, many;
  {
    common::ScopedWorkers w(1);
    one = edgeExclusion(r, 3);
  }
  {
    common::ScopedWorkers w(7);
    many = edgeExclusion(r, 3);
  }
  EXPECT_EQ(one, many);
}

}  // namespace
}  // namespace quev::inspect::detail
