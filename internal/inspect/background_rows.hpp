// The median background's row kernels: the pixel codes they read, their partial sums, and the
// AVX2 column-histogram form that must equal the plain sliding histogram.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quev::inspect::detail {

// Code of a pixel that does not take part in a material's pass; eligible pixels carry their grey value.
inline constexpr uint16_t kBackgroundOut = 256;

// Integer sums of the residuals a range of rows took: the merge order does not change them.
struct BackgroundSums {
  int64_t count = 0, sumV = 0, sumD = 0, sumDD = 0;
  int minD = 32767, maxD = -32768;

  void add(int value, int d) {
    count++;
    sumV += value;
    sumD += d;
    sumDD += static_cast<int64_t>(d) * d;
    minD = std::min(minD, d);
    maxD = std::max(maxD, d);
  }
  void merge(const BackgroundSums& o) {
    count += o.count;
    sumV += o.sumV;
    sumD += o.sumD;
    sumDD += o.sumDD;
    minD = std::min(minD, o.minD);
    maxD = std::max(maxD, o.maxD);
  }
};

// The column-histogram kernel counts in 16 bits: a window of (2 * 127 + 1)^2 = 65025 pixels
// fits, and its buffers stay small. Larger radii take the plain path.
inline constexpr int64_t kColumnMedianMaxRadius = 127;

// What one material's pass reads: pixel i takes part when Material[i] is the material and it is
// not excluded (excl may be null: nothing excluded).
struct BackgroundPass {
  const uint8_t* pix = nullptr;
  const uint8_t* material = nullptr;
  const uint8_t* excl = nullptr;
  int m = 0;
  int64_t w = 0, h = 0, r = 0;
};

// Residuals of rows y0..y1-1 for every pixel that takes part: grey value minus the rank
// floor(n/2) of the n eligible values in its (2r+1)^2 window. Needs 0 <= r <=
// kColumnMedianMaxRadius and an AVX2 processor.
void MedianRowsAvx2(const BackgroundPass& pass, int64_t y0, int64_t y1, int16_t* resid, BackgroundSums& sums);

}  // namespace quev::inspect::detail
