// Poses about the image centre and per-box diagnoses against the true warp.
#include "core/diagnose.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quev::core {

AlignPose TruthPose(const WarpParams& warp, int64_t width, int64_t height) {
  const double cx = static_cast<double>(width - 1) / 2, cy = static_cast<double>(height - 1) / 2;
  const Point p = WarpPoint(warp, width, height, cx, cy);
  return {p.X - cx, p.Y - cy, warp.ThetaDeg, warp.Scale == 0 ? 1 : warp.Scale};
}

AlignPose FitPose(int64_t width, int64_t height, const Similarity& fit) {
  const double cx = static_cast<double>(width - 1) / 2, cy = static_cast<double>(height - 1) / 2;
  const Point p = ApplySimilarity(fit, cx, cy);
  return {p.X - cx, p.Y - cy, fit.ThetaDeg, fit.Scale};
}

std::vector<RoiDiagnosis> DiagnoseRois(const AlignReport& report, const std::vector<AlignRoi>& rois,
                                       const WarpParams& warp, int64_t width, int64_t height) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double W = static_cast<double>(width), H = static_cast<double>(height);
  std::vector<RoiDiagnosis> out;
  for (size_t i = 0; i < report.Matches.size(); ++i) {
    const RoiMatch& m = report.Matches[i];
    RoiDiagnosis d;
    d.MatchErrPx = nan;
    d.FitDevPx = nan;
    if (i < rois.size()) {
      const Point t = WarpPoint(warp, width, height, m.Template.X, m.Template.Y);
      if (m.Found) {
        d.MatchErrPx = std::hypot(m.Found->X - t.X, m.Found->Y - t.Y);
        if (report.Fit) {
          const Point f = ApplySimilarity(*report.Fit, m.Template.X, m.Template.Y);
          d.FitDevPx = std::hypot(m.Found->X - f.X, m.Found->Y - f.Y);
        }
      }
      const double w = rois[i].W, h = rois[i].H;
      const double e = t.X - w / 2, g = t.Y - h / 2;
      d.OverhangPx = std::max({0.0, -e, e + w - W, -g, g + h - H});
      if (w > 0 && h > 0) {
        d.InsideShare = (std::max(0.0, std::min(e + w, W) - std::max(e, 0.0)) / w) *
                        (std::max(0.0, std::min(g + h, H) - std::max(g, 0.0)) / h);
      }
      d.Occluded = occludedShare(warp.Occlusions, width, height, e, g, e + w, g + h);
    }
    out.push_back(d);
  }
  return out;
}

double occludedShare(const std::vector<Occlusion>& occlusions, int64_t width, int64_t height, double x0, double y0,
                     double x1, double y1) {
  if (occlusions.empty()) return 0;
  // Clip in reals first so no cast sees a value that is not a number or out of range.
  auto clip = [](double v, int64_t hi) {
    if (!(v > 0)) return int64_t{0};
    return v >= static_cast<double>(hi) ? hi : static_cast<int64_t>(v);
  };
  const int64_t c0 = clip(std::floor(x0), width), c1 = clip(std::ceil(x1), width);
  const int64_t r0 = clip(std::floor(y0), height), r1 = clip(std::ceil(y1), height);
  if (c0 >= c1 || r0 >= r1) return 0;
  int64_t covered = 0;
  for (int64_t row = r0; row < r1; ++row) {
    for (int64_t col = c0; col < c1; ++col) {
      const double fc = static_cast<double>(col), fr = static_cast<double>(row);
      for (const Occlusion& o : occlusions) {
        if (std::floor(o.X) <= fc && fc < std::ceil(o.X + o.W) && std::floor(o.Y) <= fr && fr < std::ceil(o.Y + o.H)) {
          ++covered;
          break;
        }
      }
    }
  }
  return static_cast<double>(covered) / static_cast<double>((c1 - c0) * (r1 - r0));
}

}  // namespace quev::core
