// Branch-free form of the grey rounding rule for loops the compiler vectorises.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace quev::core::detail {

// Same result as ClampByte for every input, NaN and infinities included.
inline uint8_t RoundByte(double v) {
  double r = std::floor(v + 0.5);
  r = r < 0 ? 0 : r;
  r = r > 255 ? 255 : r;
  r = std::fabs(v) <= DBL_MAX ? r : 0;
  return static_cast<uint8_t>(static_cast<int32_t>(r));
}

}  // namespace quev::core::detail
