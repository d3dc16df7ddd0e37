// One row of a channel render: the plain reference and its AVX2 form.
#pragma once

#include <cstdint>

#include "core/pixel_round.hpp"

namespace quev::core::detail {

// One row of a render: a lookup of four gains and one multiply-add per pixel.
inline void RenderRowScalar(const uint8_t* material, const float* texture, int64_t begin, int64_t n,
                            const double* gain, double strength, double offset, uint8_t* out) {
  for (int64_t i = begin; i < n; ++i) {
    double tex = static_cast<double>(texture[i]);
    out[i] = RoundByte(((tex - 1) * strength + 1) * gain[material[i] & 3] + offset);
  }
}

// The bytes of RenderRowScalar from 0, eight pixels at a time (AVX2 processors).
void RenderRowAvx2(const uint8_t* material, const float* texture, int64_t n, const double* gain, double strength,
                   double offset, uint8_t* out);

}  // namespace quev::core::detail
