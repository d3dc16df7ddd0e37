#include "core/fit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/rng.hpp"

namespace quev::core {
namespace {

std::vector<Point> Map(const Similarity& s, const std::vector<Point>& ps) {
  std::vector<Point> out;
  for (const Point& p : ps) out.push_back(ApplySimilarity(s, p.X, p.Y));
  return out;
}

void ExpectNear(const Similarity& got, const Similarity& want, double tol) {
  EXPECT_NEAR(got.Tx, want.Tx, tol);
  EXPECT_NEAR(got.Ty, want.Ty, tol);
  EXPECT_NEAR(got.ThetaDeg, want.ThetaDeg, tol);
  EXPECT_NEAR(got.Scale, want.Scale, tol);
}

const std::vector<Point> kGrid = {{100, 80}, {500, 90}, {900, 70}, {120, 600}, {520, 610}, {880, 620}};

TEST(FitSimilarity, RecoversExactTransforms) {
  const Similarity cases[] = {{0, 0, 0, 1}, {14, -10, 0.3, 1}, {-250.5, 31, -12, 0.85}, {3, 4, 179, 1.2}};
  for (const auto& s : cases) {
    auto fit = FitSimilarity(kGrid, Map(s, kGrid));
    ASSERT_TRUE(fit);
    ExpectNear(*fit, s, 1e-9);
  }
}

TEST(FitSimilarity, RefusesTooFewOrCoincidentSources) {
  EXPECT_FALSE(FitSimilarity({}, {}));
  EXPECT_FALSE(FitSimilarity({{1, 2}}, {{3, 4}}));
  EXPECT_FALSE(FitSimilarity({{1, 2}, {1, 2}, {1, 2}}, {{3, 4}, {5, 6}, {7, 8}}));
  // The common length decides: a longer destination list is cut.
  EXPECT_FALSE(FitSimilarity({{1, 2}}, {{3, 4}, {5, 6}}));
}

TEST(RansacSimilarity, DropsOutliersAndRefits) {
  const Similarity truth{14, -10, 0.3, 1};
  std::vector<Point> dst = Map(truth, kGrid);
  dst[1].X += 0.4;  // small noise stays in
  dst[4].Y -= 10;   // a wrong match
  auto r = RansacSimilarity(kGrid, dst, 200, 1, 3);
  ASSERT_TRUE(r.Fit);
  EXPECT_EQ(r.Inliers, (std::vector<int64_t>{0, 1, 2, 3, 5}));
  ExpectNear(*r.Fit, truth, 0.2);
  // Up to 12 points every pair is tried: seed and iterations do not matter.
  auto other = RansacSimilarity(kGrid, dst, 0, 99, 3);
  EXPECT_EQ(other.Fit, r.Fit);
  EXPECT_EQ(other.Inliers, r.Inliers);
}

// Above 12 points the pairs are drawn from the seed: the same seed gives the same result.
TEST(RansacSimilarity, SeededDrawsAbove12) {
  const Similarity truth{-5, 7, -1.2, 1.01};
  std::vector<Point> src;
  Rng rng(4);
  for (int i = 0; i < 20; ++i) src.push_back({rng.Uniform() * 1000, rng.Uniform() * 800});
  std::vector<Point> dst = Map(truth, src);
  for (int i : {2, 9, 15}) dst[i].X += 25;
  auto a = RansacSimilarity(src, dst, 200, 7, 3);
  auto b = RansacSimilarity(src, dst, 200, 7, 3);
  ASSERT_TRUE(a.Fit);
  EXPECT_EQ(a.Fit, b.Fit);
  EXPECT_EQ(a.Inliers, b.Inliers);
  EXPECT_EQ(a.Inliers.size(), 17u);
  ExpectNear(*a.Fit, truth, 1e-6);
  EXPECT_FALSE(RansacSimilarity(src, dst, 0, 7, 3).Fit);  // no draws, no candidate
}

// With unrelated points every pair explains itself alone, so one draw shows which pair was
// drawn: i = NextInt(n), then j = NextInt(n), moved on by one when it equals i.
TEST(RansacSimilarity, DrawOrderReplaysNextIntPairs) {
  const int64_t n = 13;
  std::vector<Point> src, dst;
  Rng pts(99);
  for (int64_t k = 0; k < n; ++k) {
    src.push_back({pts.Uniform() * 1000, pts.Uniform() * 800});
    dst.push_back({pts.Uniform() * 1000, pts.Uniform() * 800});
  }
  std::vector<uint32_t> seeds = {1, 2, 7, 12345};
  // And the first seed whose two draws coincide.
  for (uint32_t seed = 1; seed < 10000; ++seed) {
    Rng r(seed);
    const int64_t i = r.NextInt(n);
    if (r.NextInt(n) == i) {
      seeds.push_back(seed);
      break;
    }
  }
  ASSERT_EQ(seeds.size(), 5u);
  for (uint32_t seed : seeds) {
    Rng r(seed);
    const int64_t i = r.NextInt(n);
    int64_t j = r.NextInt(n);
    if (j == i) j = (j + 1) % n;
    auto got = RansacSimilarity(src, dst, 1, seed, 0.5);
    ASSERT_TRUE(got.Fit) << seed;
    EXPECT_EQ(got.Inliers, (std::vector<int64_t>{std::min(i, j), std::max(i, j)})) << seed;
  }
}

// A candidate that explains fewer than two points is no fit: otherwise an arbitrary pair would
// pass for an alignment.
TEST(RansacSimilarity, NoFitWithoutTwoInliers) {
  const std::vector<Point> dst = Map({1, 2, 0, 1}, kGrid);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double threshold : {0.0, -1.0, nan}) {
    auto r = RansacSimilarity(kGrid, dst, 200, 1, threshold);
    EXPECT_FALSE(r.Fit) << threshold;
    EXPECT_TRUE(r.Inliers.empty()) << threshold;
  }
  EXPECT_FALSE(RansacSimilarity({{0, 0}}, {{1, 1}}, 200, 1, 3).Fit);
  // Two coincident sources: the only pair cannot be fitted.
  EXPECT_FALSE(RansacSimilarity({{5, 5}, {5, 5}}, {{1, 1}, {9, 9}}, 200, 1, 3).Fit);
}

}  // namespace
}  // namespace quev::core
