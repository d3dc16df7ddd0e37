// Tile thresholds of a run of pixels as whole grey levels: the plain kernels and their AVX2 twins.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace quev::inspect::detail {

// Integer forms of the strict comparisons for grey levels 0..255, without branches: v > T holds
// exactly when v >= aboveByte(T), v < T exactly when v <= belowByte(T).
inline int32_t aboveByte(double T) {
  const double c = std::min(std::max(T, -1.0), 255.0);
  const int32_t f = static_cast<int32_t>(c) + 1;
  return T < 0 ? 0 : f;
}

inline int32_t belowByte(double T) {
  const double c = std::min(std::max(T, -1.0), 256.0);
  const int32_t f = static_cast<int32_t>(c);
  const int32_t r = static_cast<double>(f) < c ? f : f - 1;
  return T <= 0 ? -1 : r;
}

// The four reference values a span of columns blends and the row's weight between tile rows.
struct Corners {
  double a, b, c, d, wy;
};

// Thresholds of the pixels k0..k1 of one span into aT (absolute rule) and pT (percentage rule);
// a rule that is off leaves its row as it is.
using ThresholdFn = void (*)(const Corners& q, const double* wxs, int64_t k0, int64_t k1, double absOff,
                             double pctMul, int16_t* aT, int16_t* pT);

// The switches are template arguments so the loop has no branches.
template <bool Smooth, bool Bright, bool Abs, bool Pct>
void spanThresholds(const Corners& q, const double* __restrict wxs, int64_t k0, int64_t k1, double absOff,
                    double pctMul, int16_t* __restrict aT, int16_t* __restrict pT) {
  for (int64_t k = k0; k < k1; ++k) {
    double t = q.a;
    if constexpr (Smooth) {
      const double wx = wxs[k];
      const double top = q.a + (q.b - q.a) * wx;
      const double bottom = q.c + (q.d - q.c) * wx;
      t = top + (bottom - top) * q.wy;
    }
    if constexpr (Abs) aT[k] = static_cast<int16_t>(Bright ? aboveByte(t + absOff) : belowByte(t - absOff));
    if constexpr (Pct) pT[k] = static_cast<int16_t>(Bright ? aboveByte(t * pctMul) : belowByte(t * pctMul));
  }
}

// The instance of a kernel family K (K<Smooth, Bright, Abs, Pct>::run) for run-time switches.
template <template <bool, bool, bool, bool> class K, size_t... I>
constexpr std::array<ThresholdFn, sizeof...(I)> kernelTable(std::index_sequence<I...>) {
  return {K<(I & 8) != 0, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0>::run...};
}

template <template <bool, bool, bool, bool> class K>
ThresholdFn pickKernel(bool smooth, bool bright, bool abs, bool pct) {
  static constexpr auto table = kernelTable<K>(std::make_index_sequence<16>{});
  return table[smooth * 8 + bright * 4 + abs * 2 + pct];
}

// The kernel for the switches: the plain one, or the AVX2 one (same results) when avx2.
ThresholdFn pickThresholds(bool avx2, bool smooth, bool bright, bool abs, bool pct);

// The AVX2 kernels; only call them when the processor has AVX2.
ThresholdFn pickThresholdsAvx2(bool smooth, bool bright, bool abs, bool pct);

}  // namespace quev::inspect::detail
