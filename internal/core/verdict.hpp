// The alignment report, its verdict levels and reasons, and judging a fit against a known warp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/roi.hpp"
#include "core/similarity.hpp"
#include "core/warp.hpp"

namespace quev::core {

// "ok", "manual" or "ng"; also the last part of the pages' text keys.
using VerdictLevel = std::string;
inline constexpr const char* kLevelOk = "ok";
inline constexpr const char* kLevelManual = "manual";
inline constexpr const char* kLevelNg = "ng";

// "correct", "missed", "false-alarm", "strict" or "cautious".
using TruthJudgement = std::string;

struct AlignVerdictReason {
  std::string Code;
  std::string Message;  // shown to the user
  bool operator==(const AlignVerdictReason&) const = default;
};

struct AlignReport {
  std::vector<RoiMatch> Matches;     // one per box, in box order
  std::optional<Similarity> Fit;     // template to input
  std::vector<int64_t> Inliers;      // positions within the located boxes
  std::vector<double> Residuals;     // per box; -1 for every box that is no inlier
  double ResidualRms = 0;
  double MeanNcc = 0;
  VerdictLevel Level = kLevelOk;
  std::vector<AlignVerdictReason> Reasons;
};

// Reason codes.
inline constexpr const char* kReasonTooFewLocated = "too-few-located";
inline constexpr const char* kReasonNoFit = "no-fit";
inline constexpr const char* kReasonResidualHigh = "residual-high";
inline constexpr const char* kReasonOutlier = "outlier";
inline constexpr const char* kReasonAmbiguous = "ambiguous";
inline constexpr const char* kReasonResidualWarn = "residual-warn";
inline constexpr const char* kReasonRoiMissing = "roi-missing";

struct TruthComparison {
  std::vector<double> PerRoiErrorPx;
  double MeanErrorPx = 0;
  double MaxErrorPx = 0;
};

// Per box: distance between the box centre through the fit and through the true warp.
TruthComparison CompareToTruth(const std::optional<Similarity>& fit, const WarpParams& truth,
                               const std::vector<AlignRoi>& rois, int64_t width, int64_t height);

// The level of a measured error: "ng" when not a number or above NgResidualPx, "ok" at or below
// OkResidualPx, else "manual".
VerdictLevel TruthLevel(double errorPx, const AlignConfig& cfg);

TruthJudgement JudgeAgainstTruth(const VerdictLevel& algorithm, const VerdictLevel& truth);

}  // namespace quev::core
