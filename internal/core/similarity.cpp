// Applying and inverting a similarity transform.
#include "core/similarity.hpp"

#include <cmath>

namespace quev::core {

Point ApplySimilarity(const Similarity& s, double x, double y) {
  double t = Radians(s.ThetaDeg);
  double c = std::cos(t), sn = std::sin(t);
  return Point{s.Tx + (x * c - y * sn) * s.Scale, s.Scale * (x * sn + c * y) + s.Ty};
}

Similarity InvertSimilarity(const Similarity& s) {
  double t = Radians(s.ThetaDeg);
  double c = std::cos(t), sn = std::sin(t);
  double k = -(1 / s.Scale);
  return Similarity{(s.Ty * sn + s.Tx * c) * k, (c * s.Ty + s.Tx * (-sn)) * k, -s.ThetaDeg, 1 / s.Scale};
}

}  // namespace quev::core
