// Limits learned from mean and deviation.
#include "inspect/learn.hpp"

#include <algorithm>
#include <cmath>

#include "common/format.hpp"
#include "inspect/background.hpp"
#include "inspect/exclusion.hpp"
#include "inspect/flags.hpp"
#include "inspect/stats.hpp"

namespace quev::inspect {

using namespace detail;

common::Result<Params> Learn(const ImageView& img, const RegionsView& reg, const Params& params, double k) {
  if (!std::isfinite(k) || k < 0) {
    return common::Fail(common::Errorf("k={} 非法：必须为有限且 >= 0 的数", common::FormatReal(k)));
  }
  if (auto s = validateInputs(img, reg); !s) return common::Fail(s.error());
  if (auto s = validateMarginRadius(params); !s) return common::Fail(s.error());
  const Mask excl = edgeExclusion(reg, params.EdgeMargin);
  const auto bg = backgroundFor(img, excl, reg, params);
  const auto stats = parallelStats(img, excl, reg);
  Params out = params;
  for (int m = 0; m < kMaterials; ++m) {
    MaterialParams& mp = out.Materials[m];
    if (!mp.Enabled) continue;
    double mean = 0, s = 0;
    if (bg && bg->active(m)) {
      mean = bg->mean(m);
      s = bg->std(m);
    } else if (stats[m].count > 0) {
      const double c = static_cast<double>(stats[m].count);
      mean = stats[m].sum / c;
      s = std::sqrt(std::max(0.0, stats[m].sumSq / c - mean * mean));
    } else {
      continue;
    }
    mp.Low = std::clamp(std::floor(mean - k * s), 0.0, 255.0);
    mp.High = std::clamp(std::ceil(mean + k * s), 0.0, 255.0);
  }
  return out;
}

}  // namespace quev::inspect
