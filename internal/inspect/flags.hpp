// Which rules judge a material and polarity, and the per-pixel flag image of those rules.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "inspect/background.hpp"
#include "inspect/tiles.hpp"

namespace quev::inspect::detail {

struct PolRules {
  bool interval = false, abs = false, pct = false;
  double absOff = 0;
  double pctMul = 0;
  std::array<int64_t, 3> need{};  // minimum areas of the interval, abs and pct rule; 0 = not taking part

  bool any() const { return interval || abs || pct; }
};

bool tileRulesActive(const MaterialParams& mp);
bool anyTileRules(const Params& p);

// What the rules compare with, built only where needed: the local background of the materials
// that use it (none when none does), and the tile reference when any tile rule is on.
std::optional<LocalBackground> backgroundFor(const ImageView& img, const Mask& excl, const RegionsView& reg, const Params& p);
std::optional<TileRef> tileRefFor(const ImageView& img, const Mask& excl, const RegionsView& reg, const Params& p);

PolRules rulesFor(Polarity p, const MaterialParams& mp);

// The rule bits every pixel of material m breaks for the polarity; bg and tiles may be null.
// flagged, when given, receives the number of non-zero flags.
Mask buildFlags(const ImageView& img, const RegionsView& reg, int m, Polarity pol, const LocalBackground* bg,
                const TileRef* tiles, const MaterialParams& mp, const PolRules& rules, const Mask& excl,
                int64_t* flagged = nullptr);

}  // namespace quev::inspect::detail
