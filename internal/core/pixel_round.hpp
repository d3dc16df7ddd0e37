// Branch-free form of the grey rounding rule for loops the compiler vectorises.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// Hot row loops get an AVX2 clone beside the baseline one. (The package builds without
// trapping maths, so conditional selects can become vector blends; no IEEE result changes.)
// The thread sanitizer's instrumented clone resolvers would run before its runtime starts.
#if defined(__SANITIZE_THREAD__)
#define QUEV_HOT_LOOP
#else
#define QUEV_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#endif

namespace quev::core::detail {

// Same result as ClampByte for every input, NaN and infinities included: once v + 0.5 is
// clamped to 0..255 it is non-negative, so truncation equals floor.
inline uint8_t RoundByte(double v) {
  double t = v + 0.5;
  t = t > 0 ? t : 0;
  t = t < 255 ? t : 255;
  t = std::fabs(v) <= DBL_MAX ? t : 0;
  return static_cast<uint8_t>(static_cast<int32_t>(t));
}

}  // namespace quev::core::detail
