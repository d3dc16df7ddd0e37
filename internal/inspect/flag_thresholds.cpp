// Picks the tile threshold kernel for a call's switches.
#include "inspect/flag_thresholds.hpp"

namespace quev::inspect::detail {

namespace {

template <bool S, bool B, bool A>
ThresholdFn pickPct(bool p) {
  return p ? &spanThresholds<S, B, A, true> : &spanThresholds<S, B, A, false>;
}
template <bool S, bool B>
ThresholdFn pickAbs(bool a, bool p) {
  return a ? pickPct<S, B, true>(p) : pickPct<S, B, false>(p);
}
template <bool S>
ThresholdFn pickBright(bool b, bool a, bool p) {
  return b ? pickAbs<S, true>(a, p) : pickAbs<S, false>(a, p);
}

}  // namespace

ThresholdFn pickThresholds(bool avx2, bool smooth, bool bright, bool abs, bool pct) {
  if (avx2) return pickThresholdsAvx2(smooth, bright, abs, pct);
  return smooth ? pickBright<true>(bright, abs, pct) : pickBright<false>(bright, abs, pct);
}

}  // namespace quev::inspect::detail
