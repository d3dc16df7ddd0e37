// Inspection settings: defaults, names and validation messages.
#include "inspect/params.hpp"

#include <cmath>

#include "common/format.hpp"

namespace quev::inspect {

using common::Errorf;
using common::Fail;
using common::FormatReal;

std::string String(Material m) {
  switch (m) {
    case Material::Base: return "base";
    case Material::Sr: return "sr";
    case Material::Open: return "open";
    case Material::Metal: return "metal";
  }
  return fmt::format("material({})", static_cast<int>(m));
}

std::vector<std::string> RuleNames(uint8_t bits) {
  std::vector<std::string> out;
  if (bits & kRuleInterval) out.emplace_back("interval");
  if (bits & kRuleAbs) out.emplace_back("abs");
  if (bits & kRulePct) out.emplace_back("pct");
  return out;
}

Params DefaultParams() {
  Params p;
  for (auto& m : p.Materials) {
    m.Enabled = false;
    m.Low = 0;
    m.High = 255;
    m.Size = 3;
    m.MinArea = 1;
    m.LocalBackground = true;
    m.IntervalOff = false;
    m.Abs = TileRule{false, 30, 30, 3, 3};
    m.Pct = TileRule{false, 15, 15, 3, 3};
  }
  p.Materials[static_cast<int>(Material::Sr)].Enabled = true;
  p.Materials[static_cast<int>(Material::Metal)].Enabled = true;
  p.EdgeMargin = 0;
  p.BackgroundRadius = 0;
  p.TileSize = kDefaultTileSize;
  p.TileSmooth = false;
  return p;
}

namespace detail {

common::Status validateRule(const TileRule& r, Material m, std::string_view name, double max) {
  if (!r.Enabled) return {};
  std::string mat = String(m);
  for (auto [field, v] : {std::pair{"Bright", r.Bright}, std::pair{"Dark", r.Dark}}) {
    if (!std::isfinite(v)) return Fail(Errorf("材质 {}：{}.{}={} 必须是有限数", mat, name, field, FormatReal(v)));
    if (v < 0 || v > max) {
      return Fail(Errorf("材质 {}：{}.{}={} 超出 [0,{}]", mat, name, field, FormatReal(v), FormatReal(max)));
    }
  }
  if (r.BrightSize < 1) return Fail(Errorf("材质 {}：{}.BrightSize={} 必须 >= 1", mat, name, r.BrightSize));
  if (r.DarkSize < 1) return Fail(Errorf("材质 {}：{}.DarkSize={} 必须 >= 1", mat, name, r.DarkSize));
  return {};
}

common::Status validateMarginRadius(const Params& p) {
  if (p.EdgeMargin < 0 || p.EdgeMargin > kMaxEdgeMargin) {
    return Fail(Errorf("EdgeMargin={} 非法：必须在 0..{}", p.EdgeMargin, kMaxEdgeMargin));
  }
  if (p.BackgroundRadius < 0 || p.BackgroundRadius > kMaxBackgroundRadius) {
    return Fail(Errorf("BackgroundRadius={} 非法：必须在 0..{}", p.BackgroundRadius, kMaxBackgroundRadius));
  }
  return {};
}

}  // namespace detail

common::Status Params::Validate() const {
  if (auto s = detail::validateMarginRadius(*this); !s) return s;
  if (TileSize != 0 && (TileSize < kMinTileSize || TileSize > kMaxTileSize)) {
    return Fail(Errorf("TileSize={} 非法：必须是 0（默认 {}）或在 {}..{}", TileSize, kDefaultTileSize, kMinTileSize,
                       kMaxTileSize));
  }
  for (int i = 0; i < kMaterials; ++i) {
    const MaterialParams& mp = Materials[i];
    if (!mp.Enabled) continue;
    auto m = static_cast<Material>(i);
    std::string name = String(m);
    if (auto s = detail::validateRule(mp.Abs, m, "Abs", kMaxAbsOffset); !s) return s;
    if (auto s = detail::validateRule(mp.Pct, m, "Pct", kMaxPctOffset); !s) return s;
    if (std::isnan(mp.Low) || std::isnan(mp.High)) return Fail(Errorf("材质 {}：Low/High 不能为 NaN", name));
    if (mp.Low < 0 || mp.Low > 255) return Fail(Errorf("材质 {}：Low={} 超出 [0,255]", name, FormatReal(mp.Low)));
    if (mp.High < 0 || mp.High > 255) return Fail(Errorf("材质 {}：High={} 超出 [0,255]", name, FormatReal(mp.High)));
    if (mp.Low > mp.High) {
      return Fail(Errorf("材质 {}：Low={} 大于 High={}", name, FormatReal(mp.Low), FormatReal(mp.High)));
    }
    if (mp.Size < 1) return Fail(Errorf("材质 {}：Size={} 必须 >= 1", name, mp.Size));
    if (mp.MinArea < 1) return Fail(Errorf("材质 {}：MinArea={} 必须 >= 1", name, mp.MinArea));
  }
  return {};
}

}  // namespace quev::inspect
