// AlignWithRois: reduce both images once, match the boxes in parallel, fit and judge.
#include "core/align.hpp"

#include <algorithm>
#include <cmath>

#include "common/format.hpp"
#include "common/parallel.hpp"
#include "core/downsample.hpp"
#include "core/fit.hpp"
#include "core/match.hpp"

namespace quev::core {

AlignReport AlignWithRois(const GrayImage& tpl, const GrayImage& input, const std::vector<AlignRoi>& rois,
                          const AlignConfig& cfg, const Similarity& guess) {
  AlignReport report;
  report.Matches.resize(rois.size());
  const int64_t f = std::max<int64_t>(1, cfg.PyramidFactor);
  common::Result<GrayImage> tplSmall = common::Fail(common::Error("pyramid factor beyond the limit"));
  common::Result<GrayImage> inSmall = tplSmall;
  if (f <= kMaxPyramidFactor) {
    tplSmall = DownsampleArea(tpl, f);
    inSmall = DownsampleArea(input, f);
  }
  if (!tplSmall || !inSmall) {
    for (size_t i = 0; i < rois.size(); ++i) {
      report.Matches[i].Name = rois[i].Name;
      report.Matches[i].Reason = kReasonOutOfRange;
    }
  } else {
    common::ParallelRows(static_cast<int64_t>(rois.size()), [&](int64_t b, int64_t e) {
      for (int64_t i = b; i < e; ++i) {
        report.Matches[static_cast<size_t>(i)] =
            matchRoiPyramid(tpl, input, *tplSmall, *inSmall, f, rois[static_cast<size_t>(i)], guess, cfg);
      }
    });
  }

  std::vector<Point> src, dst;
  for (const RoiMatch& m : report.Matches) {
    if (m.Located && m.Found) {
      src.push_back(m.Template);
      dst.push_back(*m.Found);
    }
  }
  if (src.size() >= 2) {
    RansacResult fit = RansacSimilarity(src, dst, cfg.RansacIterations, cfg.Seed, cfg.RansacThresholdPx);
    report.Fit = fit.Fit;
    report.Inliers = std::move(fit.Inliers);
  }
  judgeAlignment(report, cfg);
  return report;
}

common::Status ValidateAlignConfig(const AlignConfig& c) {
  using common::FormatReal;
  struct Field {
    const char* name;
    double v;
  } reals[] = {
      {"SearchRadius", c.SearchRadius}, {"MinNcc", c.MinNcc}, {"MinUniqueness", c.MinUniqueness},
      {"RansacThresholdPx", c.RansacThresholdPx}, {"OkResidualPx", c.OkResidualPx},
      {"NgResidualPx", c.NgResidualPx}, {"MinOverlap", c.MinOverlap},
  };
  for (const auto& f : reals) {
    if (!std::isfinite(f.v)) return common::Fail(common::Errorf("AlignConfig: {} is not a finite number", f.name));
  }
  if (c.SearchRadius < 0 || c.SearchRadius > kMaxSearchRadius) {
    return common::Fail(common::Errorf("AlignConfig: SearchRadius {} is outside 0..{}", FormatReal(c.SearchRadius),
                                       FormatReal(kMaxSearchRadius)));
  }
  if (c.PyramidFactor > kMaxPyramidFactor) {
    return common::Fail(common::Errorf("AlignConfig: PyramidFactor {} is above {}", c.PyramidFactor, kMaxPyramidFactor));
  }
  if (!(c.RansacThresholdPx > 0)) {
    return common::Fail(common::Errorf("AlignConfig: RansacThresholdPx {} is not positive", FormatReal(c.RansacThresholdPx)));
  }
  if (c.RansacIterations > kMaxRansacIterations) {
    return common::Fail(common::Errorf("AlignConfig: RansacIterations {} is above {}", c.RansacIterations,
                                       kMaxRansacIterations));
  }
  return {};
}

}  // namespace quev::core
