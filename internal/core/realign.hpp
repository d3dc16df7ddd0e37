// Resampling an input into the template's frame, and measuring what shift remains.
#pragma once

#include <cstdint>
#include <vector>

#include "common/buffer.hpp"
#include "core/gray.hpp"
#include "core/similarity.hpp"

namespace quev::core {

// An image resampled into a template's frame; Valid[i] is 1 where pixel i holds input data
// (invalid pixels hold 0).
struct Realigned {
  GrayImage Image;
  common::Bytes Valid;
};

// Output pixel (col, row) samples the input bilinearly at fit(col, row). Source positions in an
// excluded rectangle (grown by one pixel to whole pixels) or outside the input stay invalid.
// The result has the input's size (empty for an input whose pixel list does not match it); rows
// are split over the workers.
Realigned RealignInput(const GrayImage& input, const std::vector<Rect>& excluded, const Similarity& fit);

struct MeanDiff {
  int64_t Count = 0;
  double Mean = 0;  // not a number when nothing was compared
};

// Mean absolute grey difference over the common pixels, skipping those whose mask entry is 0.
MeanDiff MeanAbsDiff(const GrayImage& a, const GrayImage& b, const common::Bytes* mask = nullptr);

struct ShiftCheck {
  int64_t Total = 0;    // check windows wholly on valid pixels
  int64_t Windows = 0;  // of those, located with uniqueness of at least 0.1
  double MaxPx = 0;
  double RmsPx = 0;
  Point Worst;          // template centre of the window with the largest shift
  int64_t Win = 0;      // window side; 0 when the check did not run
};

// Aligns a 4 x 5 grid of windows of the template in the realigned image and reports the shifts
// that remain.
ShiftCheck CheckRealigned(const GrayImage& tpl, const Realigned& realigned, int64_t factor);

inline constexpr double kCheckMinUniqueness = 0.1;
inline constexpr int64_t kCheckMinWindow = 16;

}  // namespace quev::core
