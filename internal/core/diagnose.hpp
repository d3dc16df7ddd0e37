// Explaining an alignment of a synthetic capture against its known warp.
#pragma once

#include <cstdint>
#include <vector>

#include "core/roi.hpp"
#include "core/similarity.hpp"
#include "core/verdict.hpp"
#include "core/warp.hpp"

namespace quev::core {

// A similarity seen about the image centre: where the centre moves, rotation and scale.
struct AlignPose {
  double ShiftX = 0, ShiftY = 0;
  double ThetaDeg = 0;
  double Scale = 1;
};

AlignPose TruthPose(const WarpParams& warp, int64_t width, int64_t height);
AlignPose FitPose(int64_t width, int64_t height, const Similarity& fit);

struct RoiDiagnosis {
  double MatchErrPx = 0;   // Found to the true position; NaN without Found
  double FitDevPx = 0;     // Found to the fit's image of the centre; NaN without Found or fit
  double OverhangPx = 0;   // how far the box at its true position leaves the image
  double InsideShare = 0;  // share of that box inside the image
  double Occluded = 0;     // share of its in-image pixels under an occlusion
};

// One diagnosis per match of the report.
std::vector<RoiDiagnosis> DiagnoseRois(const AlignReport& report, const std::vector<AlignRoi>& rois,
                                       const WarpParams& warp, int64_t width, int64_t height);

// Share of the box's pixels (clipped to the image) covered by some occlusion.
double occludedShare(const std::vector<Occlusion>& occlusions, int64_t width, int64_t height, double x0, double y0,
                     double x1, double y1);

}  // namespace quev::core
