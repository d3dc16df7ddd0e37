// The similarity transform: shift, rotation in degrees and uniform scale.
#pragma once

#include "core/gray.hpp"

namespace quev::core {

// Maps (x, y) to (Tx + Scale (x cos t - y sin t), Ty + Scale (x sin t + y cos t)).
// Default-constructed it is the identity.
struct Similarity {
  double Tx = 0;
  double Ty = 0;
  double ThetaDeg = 0;
  double Scale = 1;
  bool operator==(const Similarity&) const = default;
};

Point ApplySimilarity(const Similarity& s, double x, double y);
Similarity InvertSimilarity(const Similarity& s);

}  // namespace quev::core
