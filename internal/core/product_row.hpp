// One row of the product variation: what the row loop reads, and its AVX2 form.
#pragma once

#include <cstdint>

#include "core/material.hpp"

namespace quev::core::detail {

// Used exactly as written: the normaliser of the octave sum and the square root of 3.
inline constexpr double kOctaveNorm = 0.4914812432840138;
inline constexpr double kSqrt3 = 1.7320508075688772;

// The x terms of one octave's value noise at one column.
struct ProductColumn {
  int64_t ix;
  double wx;
};

// Everything one row's pixels read besides their material and texture.
struct ProductRowTerms {
  int64_t width = 0, y = 0;
  const ProductColumn* columns = nullptr;  // (material * 3 + octave) * width + x
  int64_t iy[kMaterialCount * 3] = {};     // material * 3 + octave
  double wy[kMaterialCount * 3] = {};
  uint32_t seeds[3] = {};
  double sigma[kMaterialCount] = {}, grain[kMaterialCount] = {};
  uint32_t grainSeed = 0;
};

// The variation of pixels 0..n-1 of a row, four at a time with the plain code's operations in
// its order and every lattice corner hashed afresh; returns the pixels done (a multiple of 4),
// which the caller finishes in plain code (AVX2 processors).
int64_t ProductRowAvx2(const ProductRowTerms& t, const uint8_t* material, float* texture, int64_t n);

}  // namespace quev::core::detail
