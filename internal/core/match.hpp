// Coarse-to-fine matching of one alignment box, and the cost estimate of a box set.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gray.hpp"
#include "core/roi.hpp"
#include "core/similarity.hpp"

namespace quev::core {

// Searches for the box in the input: coarse NCC over the reduced images in a square around the
// position the guess predicts, then a (2f + 3)-square refinement at full resolution with a
// parabolic sub-pixel step. tplSmall and imgSmall are tplFull and imgFull reduced by factor.
RoiMatch matchRoiPyramid(const GrayImage& tplFull, const GrayImage& imgFull, const GrayImage& tplSmall,
                         const GrayImage& imgSmall, int64_t factor, const AlignRoi& roi,
                         const Similarity& guess, const AlignConfig& cfg);

// Pixel products of the coarse and refinement searches of one alignment.
double MatchCost(const std::vector<AlignRoi>& rois, const AlignConfig& cfg);

// Largest search radius and pyramid factor a search runs with; beyond them a box is not searched.
inline constexpr double kMaxSearchRadius = 2000;
inline constexpr int64_t kMaxPyramidFactor = 64;

}  // namespace quev::core
