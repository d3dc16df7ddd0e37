// Verdict of an alignment and its comparison with a known warp.
#include "core/verdict.hpp"
#include "core/verdict_judge.hpp"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "core/fit.hpp"

namespace quev::core {

AlignReport judgeMatches(std::vector<RoiMatch> matches, const AlignConfig& cfg) {
  AlignReport r;
  r.Matches = std::move(matches);
  std::vector<Point> src, dst;
  for (const RoiMatch& m : r.Matches) {
    if (m.Located && m.Found) {
      src.push_back(m.Template);
      dst.push_back(*m.Found);
    }
  }
  if (src.size() >= 2) {
    RansacResult fit = RansacSimilarity(src, dst, cfg.RansacIterations, cfg.Seed, cfg.RansacThresholdPx);
    r.Fit = fit.Fit;
    r.Inliers = std::move(fit.Inliers);
  }

  const size_t boxes = r.Matches.size();
  // Position of each located box within the located list, -1 for the others.
  std::vector<int64_t> locatedAt(boxes, -1);
  int64_t located = 0;
  double nccSum = 0;
  int64_t nccCount = 0;
  for (size_t i = 0; i < boxes; ++i) {
    const RoiMatch& m = r.Matches[i];
    if (m.Located && m.Found) locatedAt[i] = located++;
    if (m.Located) {
      nccSum += m.Ncc;
      ++nccCount;
    }
  }
  const std::unordered_set<int64_t> inliers(r.Inliers.begin(), r.Inliers.end());

  r.Residuals.assign(boxes, -1);
  r.ResidualRms = 0;
  if (r.Fit) {
    double sq = 0;
    int64_t count = 0;
    for (size_t i = 0; i < boxes; ++i) {
      if (locatedAt[i] < 0 || !inliers.contains(locatedAt[i])) continue;
      const RoiMatch& m = r.Matches[i];
      r.Residuals[i] = residual(*r.Fit, m.Template, *m.Found);
      sq += r.Residuals[i] * r.Residuals[i];
      ++count;
    }
    if (count > 0) r.ResidualRms = std::sqrt(sq / static_cast<double>(count));
  }
  r.MeanNcc = nccCount > 0 ? nccSum / static_cast<double>(nccCount) : 0;

  r.Level = kLevelOk;
  r.Reasons.clear();
  auto add = [&](const char* level, const char* code, std::string msg) {
    r.Level = level;
    r.Reasons.push_back({code, std::move(msg)});
  };
  if (located < 2) add(kLevelNg, kReasonTooFewLocated, fmt::format("定位成功的 ROI 只有 {} 个，至少需要 2 个", located));
  if (!r.Fit) add(kLevelNg, kReasonNoFit, "无法拟合相似变换");
  if (r.Fit && r.ResidualRms > cfg.NgResidualPx) {
    add(kLevelNg, kReasonResidualHigh,
        fmt::format("内点残差 RMS {:.3f}px 超过 NG 阈值 {:.3g}px", r.ResidualRms, cfg.NgResidualPx));
  }
  if (r.Level == kLevelNg) return r;

  bool outlier = false, ambiguous = false, missing = false;
  for (size_t i = 0; i < boxes; ++i) {
    const RoiMatch& m = r.Matches[i];
    if (m.Located && (locatedAt[i] < 0 || !inliers.contains(locatedAt[i]))) outlier = true;
    if (m.Located && m.Uniqueness < cfg.MinUniqueness) ambiguous = true;
    if (!m.Located) missing = true;
  }
  if (outlier) add(kLevelManual, kReasonOutlier, "存在定位成功但被判定为外点的 ROI");
  if (ambiguous) add(kLevelManual, kReasonAmbiguous, "存在唯一性不足的 ROI，可能是重复纹理");
  if (r.Fit && r.ResidualRms > cfg.OkResidualPx) {
    add(kLevelManual, kReasonResidualWarn,
        fmt::format("内点残差 RMS {:.3f}px 超过 OK 阈值 {:.3g}px", r.ResidualRms, cfg.OkResidualPx));
  }
  if (missing) add(kLevelManual, kReasonRoiMissing, "存在未定位的 ROI");
  return r;
}

TruthComparison CompareToTruth(const std::optional<Similarity>& fit, const WarpParams& truth,
                               const std::vector<AlignRoi>& rois, int64_t width, int64_t height) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TruthComparison out;
  if (!fit) {
    out.PerRoiErrorPx.assign(rois.size(), nan);
    out.MeanErrorPx = nan;
    out.MaxErrorPx = nan;
    return out;
  }
  double sum = 0;
  for (const AlignRoi& r : rois) {
    const double cx = r.X + r.W / 2, cy = r.Y + r.H / 2;
    const Point a = ApplySimilarity(*fit, cx, cy);
    const Point b = WarpPoint(truth, width, height, cx, cy);
    const double e = std::hypot(a.X - b.X, a.Y - b.Y);
    out.PerRoiErrorPx.push_back(e);
    sum += e;
    if (out.PerRoiErrorPx.size() == 1 || e > out.MaxErrorPx) out.MaxErrorPx = e;
  }
  out.MeanErrorPx = rois.empty() ? nan : sum / static_cast<double>(rois.size());
  return out;
}

VerdictLevel TruthLevel(double e, const AlignConfig& cfg) {
  if (std::isnan(e) || e > cfg.NgResidualPx) return kLevelNg;
  if (e <= cfg.OkResidualPx) return kLevelOk;
  return kLevelManual;
}

TruthJudgement JudgeAgainstTruth(const VerdictLevel& algorithm, const VerdictLevel& truth) {
  if (algorithm == truth) return "correct";
  if (algorithm == kLevelOk) return "missed";
  if (algorithm == kLevelNg) return truth == kLevelOk ? "false-alarm" : "strict";
  return "cautious";
}

}  // namespace quev::core
