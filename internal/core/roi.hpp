// Alignment records shared by box matching, the fit, the capture alignment and the pages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/gray.hpp"

namespace quev::core {

// A named alignment box in template pixels, covering X <= x < X + W, Y <= y < Y + H.
// Names are labels, not keys.
struct AlignRoi {
  std::string Name;
  double X = 0, Y = 0, W = 0, H = 0;

  Rect Box() const { return Rect{X, Y, W, H}; }
  bool operator==(const AlignRoi&) const = default;
};

// Settings of one alignment run.
struct AlignConfig {
  double SearchRadius = 120;      // half side of the search square, full-resolution pixels
  int64_t PyramidFactor = 4;      // coarse reduction; below 1 counts as 1
  double MinNcc = 0.6;            // best score needed to count as located
  double MinUniqueness = 0.15;    // below this a located box makes the verdict "manual"
  double RansacThresholdPx = 3;   // inlier residual bound of a candidate fit
  int64_t RansacIterations = 200; // random pair draws above 12 located boxes
  double OkResidualPx = 1.5;      // residual RMS at or below this is "ok"
  double NgResidualPx = 5;        // residual RMS above this is "ng"
  uint32_t Seed = 1;              // seed of the random pair draws
  double MinOverlap = 0.9;        // share of a window inside the input for a partial score

  bool operator==(const AlignConfig&) const = default;
};

// The built-in settings; callers copy them and change single fields.
inline constexpr AlignConfig DefaultAlignConfig{};

// Marker of a grid cell or window without a score.
inline constexpr float kNoScore = -2.0f;

// Coarse score grid of one box, row by row; kNoScore marks an unscored cell.
struct NccSurface {
  int64_t Width = 0;   // 2R + 1 columns
  int64_t Height = 0;  // 2R + 1 rows
  double OriginX = 0;  // full-resolution x of the window's left edge at column 0
  double OriginY = 0;  // full-resolution y of the window's top edge at row 0
  int64_t Step = 0;    // full-resolution pixels between neighbouring cells
  std::vector<float> Values;

  bool operator==(const NccSurface&) const = default;
};

// The result of matching one box.
struct RoiMatch {
  std::string Name;
  Point Template;               // box centre in the template
  Point Expected;               // Template through the guess
  std::optional<Point> Found;   // measured centre in the input; absent when the search stopped early
  double Ncc = 0;               // best full-resolution score
  double SecondNcc = 0;         // best coarse score outside the peak's exclusion zone
  double Uniqueness = 0;        // Ncc - SecondNcc
  bool Located = false;         // Ncc >= MinNcc
  std::string Reason;           // "", "flat", "out-of-range" or "low-ncc"
  std::shared_ptr<const NccSurface> Surface;  // shared read-only; null when not searched
  double Overlap = 0;           // share of the found window inside the input
};

// Reasons of a box that is not located; also the last part of the pages' text keys.
inline constexpr const char* kReasonFlat = "flat";
inline constexpr const char* kReasonOutOfRange = "out-of-range";
inline constexpr const char* kReasonLowNcc = "low-ncc";

}  // namespace quev::core
