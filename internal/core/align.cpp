// AlignWithRois: reduce both images once, match the boxes in parallel, fit and judge.
#include "core/align.hpp"

#include <algorithm>
#include <cmath>

#include "common/format.hpp"
#include "common/parallel.hpp"
#include "core/downsample.hpp"
#include "core/match.hpp"
#include "core/verdict_judge.hpp"

namespace quev::core {

AlignReport AlignWithRois(const GrayImage& tpl, const GrayImage& input, const std::vector<AlignRoi>& rois,
                          const AlignConfig& cfg, const Similarity& guess) {
  std::vector<RoiMatch> matches(rois.size());
  const int64_t f = std::max<int64_t>(1, cfg.PyramidFactor);
  common::Result<GrayImage> tplSmall = common::Fail(common::Error("pyramid factor beyond the limit"));
  common::Result<GrayImage> inSmall = tplSmall;
  auto whole = [](const GrayImage& img) {
    return img.Width >= 0 && img.Height >= 0 && img.Data.size() == static_cast<size_t>(img.Width * img.Height);
  };
  // An image whose pixel list does not match its size is not reduced (nor read) at all.
  if (f <= kMaxPyramidFactor && whole(tpl) && whole(input)) {
    tplSmall = DownsampleArea(tpl, f);
    inSmall = DownsampleArea(input, f);
  }
  if (!tplSmall || !inSmall) {
    for (size_t i = 0; i < rois.size(); ++i) {
      matches[i].Name = rois[i].Name;
      matches[i].Reason = kReasonOutOfRange;
    }
  } else {
    // One worker per contiguous range of boxes; each writes only its own slots.
    common::ParallelRows(static_cast<int64_t>(rois.size()), [&](int64_t b, int64_t e) {
      for (int64_t i = b; i < e; ++i) {
        matches[static_cast<size_t>(i)] =
            matchRoiPyramid(tpl, input, *tplSmall, *inSmall, f, rois[static_cast<size_t>(i)], guess, cfg);
      }
    });
  }
  return judgeMatches(std::move(matches), cfg);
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
