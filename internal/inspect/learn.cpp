// Limits learned from mean and deviation, and the probe of a rectangle.
#include "inspect/learn.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/format.hpp"
#include "inspect/background.hpp"
#include "inspect/exclusion.hpp"
#include "inspect/flags.hpp"
#include "inspect/stats.hpp"
#include "inspect/tiles.hpp"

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

common::Result<ProbeReport> ProbeRect(const ImageView& img, int64_t x, int64_t y, int64_t w, int64_t h,
                                      const RegionsView& reg, const Params& params, const Report& report) {
  if (auto s = validateInputs(img, reg); !s) return common::Fail(s.error());
  if (auto s = params.Validate(); !s) return common::Fail(s.error());
  // Clip in a wide type: a corner near the integer limits must not wrap.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = static_cast<int64_t>(std::min<__int128>(img.Width, static_cast<__int128>(x) + w));
  const int64_t y1 = static_cast<int64_t>(std::min<__int128>(img.Height, static_cast<__int128>(y) + h));
  ProbeReport out;
  if (x0 >= x1 || y0 >= y1) return out;
  out.Rect = Rect{x0, y0, x1 - x0, y1 - y0};

  const Mask excl = edgeExclusion(reg, params.EdgeMargin);
  const auto bg = backgroundFor(img, excl, reg, params);
  const std::optional<TileRef> tiles = tileRefFor(img, excl, reg, params);
  std::array<PolRules, kMaterials> bright{}, dark{};
  for (int m = 0; m < kMaterials; ++m) {
    if (!params.Materials[m].Enabled) continue;
    bright[m] = rulesFor(Polarity::Bright, params.Materials[m]);
    dark[m] = rulesFor(Polarity::Dark, params.Materials[m]);
  }
  std::array<int64_t, kMaterials> sum{};
  for (auto& s : out.PerMaterial) s.Min = 255;
  for (int64_t py = y0; py < y1; ++py) {
    for (int64_t px = x0; px < x1; ++px) {
      const int64_t i = py * img.Width + px;
      if (excluded(excl, i)) {
        out.Ignored++;
        continue;
      }
      const int m = reg.Material[i];
      const uint8_t v = img.Pix[i];
      ProbeStats& s = out.PerMaterial[m];
      s.Pixels++;
      sum[m] += v;
      s.Min = std::min(s.Min, v);
      s.Max = std::max(s.Max, v);
      const MaterialParams& mp = params.Materials[m];
      if (!mp.Enabled) continue;
      const double u = bg && bg->active(m) ? bg->value(i, m) : static_cast<double>(v);
      const bool useTiles = tiles && tiles->has[m];
      const double t = useTiles ? tiles->at(px, py, m) : 0;
      const PolRules& b = bright[m];
      const PolRules& d = dark[m];
      if ((b.interval && u > mp.High) ||
          (useTiles && ((b.abs && v > t + b.absOff) || (b.pct && v > t * b.pctMul)))) {
        s.Bright++;
      } else if ((d.interval && u < mp.Low) ||
                 (useTiles && ((d.abs && v < t - d.absOff) || (d.pct && v < t * d.pctMul)))) {
        s.Dark++;
      }
    }
  }
  for (int m = 0; m < kMaterials; ++m) {
    ProbeStats& s = out.PerMaterial[m];
    if (s.Pixels == 0) {
      s.Min = s.Max = 0;
    } else {
      s.Mean = static_cast<double>(sum[m]) / static_cast<double>(s.Pixels);
    }
  }
  const Rect& R = out.Rect;
  for (const Defect& d : report.Defects) {
    if (d.BBox.X < R.X + R.W && R.X < d.BBox.X + d.BBox.W && d.BBox.Y < R.Y + R.H && R.Y < d.BBox.Y + d.BBox.H) {
      out.Defects.push_back(d);
    }
  }
  return out;
}

}  // namespace quev::inspect
