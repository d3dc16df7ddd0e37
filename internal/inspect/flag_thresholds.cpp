// Picks the tile threshold kernel for a call's switches.
#include "inspect/flag_thresholds.hpp"

namespace quev::inspect::detail {

namespace {

template <bool S, bool B, bool A, bool P>
struct PlainKernel {
  static constexpr ThresholdFn run = &spanThresholds<S, B, A, P>;
};

}  // namespace

ThresholdFn pickThresholds(bool avx2, bool smooth, bool bright, bool abs, bool pct) {
  if (avx2) return pickThresholdsAvx2(smooth, bright, abs, pct);
  return pickKernel<PlainKernel>(smooth, bright, abs, pct);
}

}  // namespace quev::inspect::detail
