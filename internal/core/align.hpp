// Alignment of a set of boxes: box-parallel matching, robust similarity fit and verdict.
#pragma once

#include <vector>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/roi.hpp"
#include "core/similarity.hpp"
#include "core/verdict.hpp"

namespace quev::core {

// Matches every box of the template in the input around the position the guess predicts, fits
// one similarity through the located boxes and grades it. Never fails: problems end up as the
// report's level and reasons.
AlignReport AlignWithRois(const GrayImage& tpl, const GrayImage& input, const std::vector<AlignRoi>& rois,
                          const AlignConfig& cfg, const Similarity& guess);

// Refuses settings a run cannot honour: numbers that are not numbers, a search radius or
// factor beyond the limits, a RANSAC threshold that is not positive and finite, more draws than
// kMaxRansacIterations.
common::Status ValidateAlignConfig(const AlignConfig& cfg);

inline constexpr int64_t kMaxRansacIterations = 1000000;

}  // namespace quev::core
