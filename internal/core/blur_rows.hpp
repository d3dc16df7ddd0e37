// The blur's row ranges: the AVX2 form and the exact pixel it falls back on.
#pragma once

#include <cstdint>

namespace quev::core::detail {

// Output pixel (x, y) by the plain definition: horizontal sums of the edge-repeated rows, then
// the vertical sum, each tap in order with one multiply and one add, then RoundUnit.
uint8_t BlurPixelExact(const uint8_t* src, int64_t w, int64_t h, int64_t x, int64_t y, const double* k, int64_t taps);

// Beyond this many taps so many pixels would lie near a rounding step that the plain passes win.
inline constexpr int64_t kBlurFloatMaxTaps = 64;

// Whether k has an odd number of taps and equal taps at equal distances from its centre: the
// vector path folds such pairs.
bool SymmetricKernel(const double* k, int64_t taps);

// Output rows y0..y1-1 of the blur by a symmetric kernel, equal byte for byte to the plain
// passes. Both passes run in single precision, each output row on its own; a pixel whose
// single-precision value lies too near a rounding step to be sure of its byte is redone with
// BlurPixelExact.
void BlurRowsAvx2(const uint8_t* src, int64_t w, int64_t h, const double* k, int64_t taps, int64_t y0, int64_t y1,
                  uint8_t* out);

}  // namespace quev::core::detail
