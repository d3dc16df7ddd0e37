// Rule sets and flag images.
#include "inspect/flags.hpp"

#include <algorithm>

#include "common/parallel.hpp"

namespace quev::inspect::detail {

bool tileRulesActive(const MaterialParams& mp) {
  return mp.Enabled && (mp.Abs.active(Polarity::Bright) || mp.Abs.active(Polarity::Dark) ||
                        mp.Pct.active(Polarity::Bright) || mp.Pct.active(Polarity::Dark));
}

bool anyTileRules(const Params& p) {
  return std::any_of(p.Materials.begin(), p.Materials.end(), tileRulesActive);
}

PolRules rulesFor(Polarity p, const MaterialParams& mp) {
  PolRules r;
  const int64_t floor = std::max<int64_t>(mp.MinArea, 1);
  if (!mp.IntervalOff) {
    r.interval = true;
    r.need[0] = std::max(mp.Size, floor);
  }
  if (mp.Abs.active(p)) {
    r.abs = true;
    r.absOff = mp.Abs.offset(p);
    r.need[1] = std::max(std::max<int64_t>(mp.Abs.size(p), 1), floor);
  }
  if (mp.Pct.active(p)) {
    r.pct = true;
    r.pctMul = p == Polarity::Bright ? 1 + mp.Pct.offset(p) / 100 : 1 - mp.Pct.offset(p) / 100;
    r.need[2] = std::max(std::max<int64_t>(mp.Pct.size(p), 1), floor);
  }
  return r;
}

std::vector<uint8_t> buildFlags(const Image& img, const Regions& reg, int m, Polarity pol, const LocalBackground* bg,
                                const TileRef* tiles, const MaterialParams& mp, const PolRules& rules,
                                const Mask& excl) {
  const int64_t w = img.Width, h = img.Height;
  std::vector<uint8_t> flags(static_cast<size_t>(w * h), 0);
  const bool useTiles = tiles != nullptr && tiles->has[m] && (rules.abs || rules.pct);
  const bool bright = pol == Polarity::Bright;
  common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t b = y * w;
      const uint8_t* mat = reg.Material.data() + b;
      const uint8_t* pix = img.Pix.data() + b;
      const uint8_t* ex = excl.empty() ? nullptr : excl.data() + b;
      uint8_t* out = flags.data() + b;
      for (int64_t x = 0; x < w; ++x) {
        if (mat[x] != m || (ex && ex[x])) continue;
        const double v = pix[x];
        uint8_t bits = 0;
        if (rules.interval) {
          const double u = bg ? bg->value(b + x, m) : v;
          if (bright ? u > mp.High : u < mp.Low) bits |= kRuleInterval;
        }
        if (useTiles) {
          const double t = tiles->at(x, y, m);
          if (rules.abs && (bright ? v > t + rules.absOff : v < t - rules.absOff)) bits |= kRuleAbs;
          if (rules.pct && (bright ? v > t * rules.pctMul : v < t * rules.pctMul)) bits |= kRulePct;
        }
        out[x] = bits;
      }
    }
  });
  return flags;
}

}  // namespace quev::inspect::detail
