// The resampling row of a warp: plain reference code, its AVX2 form and the choice between them.
#pragma once

#include <cstdint>

#include "core/bilinear.hpp"
#include "core/gray.hpp"
#include "core/pixel_round.hpp"

namespace quev::core::detail {

// One bilinear sample, gain with gradient, offset and rounding: the baseline of the row kernel.
inline uint8_t SamplePixel(const uint8_t* data, int64_t w, int64_t h, double maxx, double maxy, double px, double py,
                           double factor, double gain, double offset) {
  double value = 0;
  // Comparisons fail for NaN, so a non-finite coordinate counts as outside. Inside, the
  // coordinates are non-negative and truncation is floor.
  if (px >= 0 && py >= 0 && px <= maxx && py <= maxy) value = detail::BilinearInside(data, w, h, px, py);
  return detail::RoundByte((value * gain) * factor + offset);
}

// n pixels of a row from the given source points (sx, sy), each value times gain and its
// factor plus offset, rounded; columns begin..n-1 of factor and out are written.
void SampleRowScalar(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
                     double offset, uint8_t* out, int64_t begin, int64_t n);

// The same bytes as SampleRowScalar from 0, four and eight pixels at a time (AVX2 processors).
// plain: gain 1, no gradient and offset 0.
void SampleRowAvx2(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
                   double offset, bool plain, uint8_t* out, int64_t n);

// The row through the vector level the processor offers.
void SampleRow(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
               double offset, bool plain, uint8_t* out, int64_t n);

}  // namespace quev::core::detail
