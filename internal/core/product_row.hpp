// The second half of a product variation row, plain and AVX2: from each pixel's octave sum to
// its new texture value.
#pragma once

#include <cstdint>

#include "core/material.hpp"

namespace quev::core::detail {

// Used exactly as written: the normaliser of the octave sum and the square root of 3.
inline constexpr double kOctaveNorm = 0.4914812432840138;
inline constexpr double kSqrt3 = 1.7320508075688772;

// What the second half reads besides each pixel's material, texture and octave sum.
struct ProductFinish {
  int64_t y = 0;
  uint32_t grainSeed = 0;
  double sigma[kMaterialCount] = {}, grain[kMaterialCount] = {};
};

// Pixels from..n-1 of a row: octaves[x] is (n0 + 0.5 n1) + 0.25 n2 of pixel x.
void ProductFinishScalar(const ProductFinish& f, const uint8_t* material, const double* octaves, float* texture,
                         int64_t from, int64_t n);

// The same from 0, four pixels at a time with the same operations in the same order; returns
// the pixels done (a multiple of 4), which the caller finishes in plain code (AVX2 processors).
int64_t ProductFinishAvx2(const ProductFinish& f, const uint8_t* material, const double* octaves, float* texture,
                          int64_t n);

}  // namespace quev::core::detail
