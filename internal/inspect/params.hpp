// Inspection settings: materials, polarities, rule bits, the settings records and validation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace quev::inspect {

enum class Material : uint8_t { Base = 0, Sr = 1, Open = 2, Metal = 3 };
inline constexpr int kMaterials = 4;

// "base", "sr", "open", "metal"; any other value "material(%d)".
std::string String(Material m);

enum class Polarity : uint8_t { Bright = 0, Dark = 1 };

// Rule bits carried by flag images and defects.
inline constexpr uint8_t kRuleInterval = 1;
inline constexpr uint8_t kRuleAbs = 2;
inline constexpr uint8_t kRulePct = 4;

// Names of the set bits in the order interval, abs, pct.
std::vector<std::string> RuleNames(uint8_t bits);

struct TileRule {
  bool Enabled = false;
  double Bright = 0;
  double Dark = 0;
  int64_t BrightSize = 0;
  int64_t DarkSize = 0;

  double offset(Polarity p) const { return p == Polarity::Bright ? Bright : Dark; }
  int64_t size(Polarity p) const { return p == Polarity::Bright ? BrightSize : DarkSize; }
  // A rule that is on but has a zero threshold does nothing for that polarity.
  bool active(Polarity p) const { return Enabled && offset(p) > 0; }

  bool operator==(const TileRule&) const = default;
};

struct MaterialParams {
  bool Enabled = false;
  double Low = 0;
  double High = 0;
  int64_t Size = 0;
  int64_t MinArea = 0;
  bool LocalBackground = false;
  bool IntervalOff = false;
  TileRule Abs;
  TileRule Pct;

  bool operator==(const MaterialParams&) const = default;
};

inline constexpr int64_t kMaxEdgeMargin = 64;
inline constexpr int64_t kMaxBackgroundRadius = 16;
inline constexpr int64_t kDefaultTileSize = 400;
inline constexpr int64_t kMinTileSize = 16;
inline constexpr int64_t kMaxTileSize = 4096;
inline constexpr double kMaxAbsOffset = 255;
inline constexpr double kMaxPctOffset = 1000;

struct Params {
  std::array<MaterialParams, kMaterials> Materials{};
  int64_t EdgeMargin = 0;
  int64_t BackgroundRadius = 0;
  int64_t TileSize = 0;
  bool TileSmooth = false;

  // TileSize, or the default when it is below 1.
  int64_t tileSize() const { return TileSize < 1 ? kDefaultTileSize : TileSize; }

  // The first fault of the settings, in a fixed order; a switched-off material is not checked.
  common::Status Validate() const;

  bool operator==(const Params&) const = default;
};

Params DefaultParams();

namespace detail {
// The first fault of one tile rule of a material; nothing when the rule is off.
common::Status validateRule(const TileRule& r, Material m, std::string_view name, double max);
// The edge margin and background radius checks, shared with learning.
common::Status validateMarginRadius(const Params& p);
}  // namespace detail

}  // namespace quev::inspect
