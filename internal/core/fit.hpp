// Least-squares and robust similarity fits through point pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/gray.hpp"
#include "core/similarity.hpp"

namespace quev::core {

// The similarity mapping the sources onto the destinations in the least-squares sense, over the
// common length; nothing for fewer than two pairs or coincident sources.
std::optional<Similarity> FitSimilarity(const std::vector<Point>& src, const std::vector<Point>& dst);

// Distance between p mapped through s and q.
double residual(const Similarity& s, const Point& p, const Point& q);

struct RansacResult {
  std::optional<Similarity> Fit;
  std::vector<int64_t> Inliers;  // ascending positions of the chosen candidate's inliers
};

// Every pair up to 12 points, else `iterations` seeded random pairs; the best candidate is the
// one with most inliers (residual below threshold), then the smallest residual sum, refitted on
// its inliers. A best candidate with fewer than two inliers is no fit.
RansacResult RansacSimilarity(const std::vector<Point>& src, const std::vector<Point>& dst,
                              int64_t iterations, uint32_t seed, double threshold);

// Above this many points the pairs are drawn at random.
inline constexpr size_t kExhaustivePairs = 12;

}  // namespace quev::core
