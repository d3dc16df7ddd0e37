// The inspection pipeline: exclusion, background, tiles, statistics, flags, components, order.
#include "inspect/inspect.hpp"

#include <algorithm>
#include <optional>

#include "inspect/background.hpp"
#include "inspect/components.hpp"
#include "inspect/exclusion.hpp"
#include "inspect/flags.hpp"
#include "inspect/stats.hpp"
#include "inspect/tiles.hpp"

namespace quev::inspect {

using namespace detail;

common::Result<Report> Inspect(const ImageView& img, const RegionsView& reg, const Params& params) {
  if (auto s = validateInputs(img, reg); !s) return common::Fail(s.error());
  if (auto s = params.Validate(); !s) return common::Fail(s.error());
  Report rep;
  const Mask excl = edgeExclusion(reg, params.EdgeMargin);
  rep.EdgeIgnored = std::count_if(excl.begin(), excl.end(), [](uint8_t v) { return v != 0; });

  const std::optional<LocalBackground> bg = backgroundFor(img, excl, reg, params);
  const std::optional<TileRef> tiles = tileRefFor(img, excl, reg, params);

  const auto stats = parallelStats(img, excl, reg);
  for (int m = 0; m < kMaterials; ++m) {
    MaterialStats& s = rep.PerMaterial[m];
    if (tiles && tiles->has[m] && tileRulesActive(params.Materials[m])) {
      s.Tiles = tiles->tiles[m];
      s.TileMeanMin = tiles->minMean[m];
      s.TileMeanMax = tiles->maxMean[m];
    }
    if (bg && bg->active(m)) {
      s.Pixels = bg->count[m];
      s.Mean = bg->mean(m);
      s.Std = bg->std(m);
      std::tie(s.Min, s.Max) = bg->minmax(m);
    } else {
      const StatsAcc& a = stats[m];
      s.Pixels = a.count;
      if (a.count > 0) {
        const double c = static_cast<double>(a.count);
        s.Mean = a.sum / c;
        s.Std = std::sqrt(std::max(0.0, a.sumSq / c - s.Mean * s.Mean));
        s.Min = a.min;
        s.Max = a.max;
      }
    }
  }

  for (int m = 0; m < kMaterials; ++m) {
    const MaterialParams& mp = params.Materials[m];
    if (!mp.Enabled) continue;
    const LocalBackground* mbg = bg && bg->active(m) ? &*bg : nullptr;
    const TileRef* tr = tiles ? &*tiles : nullptr;
    for (Polarity pol : {Polarity::Bright, Polarity::Dark}) {
      const PolRules rules = rulesFor(pol, mp);
      if (!rules.any()) continue;
      int64_t flagged = 0;
      const auto flags = buildFlags(img, reg, m, pol, mbg, tr, mp, rules, excl, &flagged);
      if (flagged == 0) continue;
      (pol == Polarity::Bright ? rep.PerMaterial[m].Bright : rep.PerMaterial[m].Dark) = flagged;
      rep.FlaggedPixels += flagged;
      const Accepted acc = acceptRules(flags, img.Width, img.Height, rules.need);
      rep.Filtered += acc.dropped;
      auto defects = analyzeAccepted(img, acc.mask, m, pol, mp, rules, mbg, tr);
      rep.Defects.insert(rep.Defects.end(), defects.begin(), defects.end());
    }
  }
  std::stable_sort(rep.Defects.begin(), rep.Defects.end(), [](const Defect& a, const Defect& b) {
    if (a.Area != b.Area) return a.Area > b.Area;
    if (a.BBox.Y != b.BBox.Y) return a.BBox.Y < b.BBox.Y;
    return a.BBox.X < b.BBox.X;
  });
  return rep;
}

}  // namespace quev::inspect
