// The defect page's inspection defaults and its automatic tiny defects.
#include <algorithm>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"

namespace quev::app::defect {

inspect::Params newInspectParams() {
  inspect::Params p = inspect::DefaultParams();
  p.EdgeMargin = 6;
  p.BackgroundRadius = 2;
  for (int m = 0; m < inspect::kMaterials; ++m)
    p.Materials[static_cast<size_t>(m)].LocalBackground = m == core::kMaterialMetal;
  return p;
}

inspect::Params DefectPanel::freshParams() const {
  inspect::Params p = newInspectParams();
  // The teach profile's golden board masks already leave the material edges out; while its
  // board is away (the self-test parks it) the page needs the margin itself.
  if (mode == defectModeInspect && a.golden) p.EdgeMargin = 0;
  return p;
}

void DefectPanel::removeAutoDefects() {
  if (strokes.empty()) return;
  std::erase_if(strokes, [](const strokeEntry& e) { return e.isAuto; });
  pruneSelection();
  ++renderRev;
}

void DefectPanel::addAutoDefects() {
  removeAutoDefects();
  if (!a.Scene || autoCount <= 0) return;
  const model::Scene& s = *a.Scene;
  for (const core::DefectStroke& d : core::DefaultTinyDefects(s.Material, s.W, s.H, autoCount, autoSeed, kAutoDefectMargin))
    strokes.push_back(strokeEntry{std::make_shared<core::DefectStroke>(d), nullptr, true, true});
  ++renderRev;
}

void DefectPanel::generateRandom(uint32_t seed, int64_t count) {
  if (!a.Scene) return;
  const model::Scene& s = *a.Scene;
  core::RandomDefectOptions o;
  o.Count = count;
  o.Seed = seed;
  o.Width = s.W;
  o.Height = s.H;
  o.Kind = randomKind;
  o.Shape = randomShape;
  o.RadiusMin = std::min(randomRadiusMin, randomRadiusMax);
  o.RadiusMax = std::max(randomRadiusMin, randomRadiusMax);
  o.ValueMin = std::min(randomValueMin, randomValueMax);
  o.ValueMax = std::max(randomValueMin, randomValueMax);
  o.Amplitude = amplitude;
  o.Profile = profile;
  o.Softness = softness;
  o.Grain = grain;
  o.LineMax = kRandomLineMax;
  o.Material = s.Material;
  if (randomMaterial >= 0) o.Allowed = {static_cast<uint8_t>(randomMaterial)};
  o.HasColor = useColor;
  o.Color = color;
  for (const core::DefectStroke& d : core::GenerateRandomDefects(o))
    strokes.push_back(strokeEntry{std::make_shared<core::DefectStroke>(d), nullptr, true, false});
  ++renderRev;
}

}  // namespace quev::app::defect
