// Similarity fits: closed-form least squares and the pair search around it.
#include "core/fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/rng.hpp"

namespace quev::core {

std::optional<Similarity> FitSimilarity(const std::vector<Point>& src, const std::vector<Point>& dst) {
  const size_t n = std::min(src.size(), dst.size());
  if (n < 2) return std::nullopt;
  double mpx = 0, mpy = 0, mqx = 0, mqy = 0;
  for (size_t i = 0; i < n; ++i) {
    mpx += src[i].X;
    mpy += src[i].Y;
    mqx += dst[i].X;
    mqy += dst[i].Y;
  }
  const double dn = static_cast<double>(n);
  mpx /= dn;
  mpy /= dn;
  mqx /= dn;
  mqy /= dn;
  double D = 0, A = 0, B = 0;
  for (size_t i = 0; i < n; ++i) {
    const double px = src[i].X - mpx, py = src[i].Y - mpy;
    const double qx = dst[i].X - mqx, qy = dst[i].Y - mqy;
    D += px * px + py * py;
    A += qx * px + qy * py;
    B += qy * px - qx * py;
  }
  if (D == 0) return std::nullopt;
  const double a = A / D, b = B / D;
  Similarity s;
  s.Scale = std::sqrt(a * a + b * b);
  s.ThetaDeg = std::atan2(b, a) * 180.0 / kPi;
  s.Tx = mqx - (a * mpx - b * mpy);
  s.Ty = mqy - (b * mpx + a * mpy);
  return s;
}

double residual(const Similarity& s, const Point& p, const Point& q) {
  const Point m = ApplySimilarity(s, p.X, p.Y);
  return std::hypot(m.X - q.X, m.Y - q.Y);
}

RansacResult RansacSimilarity(const std::vector<Point>& src, const std::vector<Point>& dst,
                              int64_t iterations, uint32_t seed, double threshold) {
  const size_t n = std::min(src.size(), dst.size());
  RansacResult out;
  if (n < 2) return out;

  std::optional<Similarity> best;
  std::vector<int64_t> bestInliers, inliers;
  double bestSum = std::numeric_limits<double>::infinity();
  auto consider = [&](size_t i, size_t j) {
    auto cand = FitSimilarity({src[i], src[j]}, {dst[i], dst[j]});
    if (!cand) return;
    inliers.clear();
    double sum = 0;
    for (size_t k = 0; k < n; ++k) {
      const double r = residual(*cand, src[k], dst[k]);
      if (r < threshold) {
        inliers.push_back(static_cast<int64_t>(k));
        sum += r;
      }
    }
    if (!best || inliers.size() > bestInliers.size() || (inliers.size() == bestInliers.size() && sum < bestSum)) {
      best = cand;
      bestInliers.swap(inliers);
      bestSum = sum;
    }
  };

  if (n <= kExhaustivePairs) {
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) consider(i, j);
  } else {
    Rng rng(seed);
    const auto ni = static_cast<int64_t>(n);
    for (int64_t it = 0; it < iterations; ++it) {
      const int64_t i = rng.NextInt(ni);
      int64_t j = rng.NextInt(ni);
      if (j == i) j = (j + 1) % ni;
      consider(static_cast<size_t>(i), static_cast<size_t>(j));
    }
  }
  // A candidate that explains fewer than two points is no fit, whatever pair produced it.
  if (!best || bestInliers.size() < 2) return out;

  std::vector<Point> ps, qs;
  for (int64_t k : bestInliers) {
    ps.push_back(src[static_cast<size_t>(k)]);
    qs.push_back(dst[static_cast<size_t>(k)]);
  }
  auto refit = FitSimilarity(ps, qs);
  out.Fit = refit ? refit : best;
  out.Inliers = std::move(bestInliers);
  return out;
}

}  // namespace quev::core
