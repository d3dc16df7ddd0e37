// A scenario applied to the synthesis page; restored page values are checked first, since the
// file may come from anywhere.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/app.hpp"
#include "app/capture_dir.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/studio/scenario.hpp"
#include "common/utf8.hpp"

namespace quev::app::studio {

using defect::DefectPanel;

namespace {

bool finite(std::initializer_list<double> vs) {
  return std::all_of(vs.begin(), vs.end(), [](double v) { return std::isfinite(v); });
}
bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Taken together only with a positive radius, finite values and known enumerations; the rest
// clamped to the brush sliders.
void takeBrush(DefectPanel& p, const snap::StudioBrush& b) {
  if (!finite({b.Radius, b.DeltaGv, b.Softness, b.RelativePct, b.TargetBright, b.TargetDark, b.Grain,
               b.ContaminationFact, b.Color[0], b.Color[1], b.Color[2]}))
    return;
  if (!(b.Radius > 0) || !within(b.Amplitude, 0, 2) || !within(b.Profile, 0, 1) || !within(b.ForeignMaterial, 1, 3))
    return;
  p.radius = std::clamp(b.Radius, 0.5, 40.0);
  p.deltaGv = std::clamp(b.DeltaGv, 1.0, 255.0);
  p.softness = std::clamp(b.Softness, 0.0, 1.0);
  p.amplitude = static_cast<core::DefectAmplitude>(b.Amplitude);
  p.relativePct = std::clamp(b.RelativePct, 1.0, 300.0);
  p.targetBright = std::clamp(b.TargetBright, 0.0, 255.0);
  p.targetDark = std::clamp(b.TargetDark, 0.0, 255.0);
  p.profile = static_cast<core::DefectProfile>(b.Profile);
  p.grain = std::clamp(b.Grain, 0.0, 1.0);
  p.foreignMaterial = static_cast<uint8_t>(b.ForeignMaterial);
  p.contaminationFact = std::clamp(b.ContaminationFact, 0.2, 3.0);
  p.useColor = b.UseColor;
  for (size_t i = 0; i < 3; ++i) p.color[i] = std::clamp(b.Color[i], 0.0, 1.0);
}

void takeRandom(DefectPanel& p, const snap::StudioRandom& r) {
  if (!(r.Count > 0 || r.RadiusMax > 0)) return;
  if (!finite({r.RadiusMin, r.RadiusMax, r.ValueMin, r.ValueMax})) return;
  if (!within(r.Kind, 0, 2) || !within(r.Shape, 0, 2) || !within(r.Material, -1, 3)) return;
  p.randomCount = std::clamp<int64_t>(r.Count, 1, 200);
  p.randomSeed = std::clamp<uint32_t>(r.Seed, 1, 9999);
  p.randomKind = static_cast<core::RandomKind>(r.Kind);
  p.randomShape = static_cast<core::RandomShape>(r.Shape);
  p.randomRadiusMin = std::clamp(r.RadiusMin, 0.5, 40.0);
  p.randomRadiusMax = std::clamp(r.RadiusMax, 0.5, 40.0);
  p.randomValueMin = std::clamp(r.ValueMin, 1.0, 300.0);
  p.randomValueMax = std::clamp(r.ValueMax, 1.0, 300.0);
  p.randomMaterial = static_cast<int>(r.Material);
}

void takeAuto(DefectPanel& p, const snap::StudioAuto& au) {
  if (!std::isfinite(au.ProductLenScale) || !(au.ProductLenScale > 0)) return;
  p.autoCount = std::clamp<int64_t>(au.Count, 0, 50);
  p.autoSeed = std::clamp<uint32_t>(au.Seed, 1, 9999);
  p.strokeSeed = au.StrokeSeed;
  p.productLenScale = std::clamp(au.ProductLenScale, 0.25, 4.0);
  p.productDraw = static_cast<int>(std::clamp<int64_t>(au.ProductDraw, 0, INT32_MAX));
}

void takeStudio(DefectPanel& p, const snap::Studio& st) {
  if (st.View == "golden" || st.View == "diff" || st.View == "test") p.viewKind = st.View;
  if (auto ch = snap::ParseChannel(st.Channel)) p.channel = *ch;
  p.showMarks = st.ShowMarks;
  if (within(st.Tool, 0, 8)) p.tool = static_cast<defect::defectTool>(st.Tool);
  takeBrush(p, st.Brush);
  takeRandom(p, st.Random);
  takeAuto(p, st.Auto);
  if (!st.Output.Dir.empty()) {
    defect::studioOutput& out = p.studio;
    // A folder the user did not type is shown until it is looked at or replaced.
    const bool followsModel = common::Trim(out.dir).empty() || (!out.dirDefault.empty() && out.dir == out.dirDefault);
    const std::string shown = followsModel ? defaultCaptureDir(p.a.Scene.get()) : out.dir;
    if (st.Output.Dir != shown) {
      out.fromScenario = st.Output.Dir;
      out.openOut = true;
    }
    out.dir = st.Output.Dir;
    out.channels = st.Output.Channels;
    out.good = st.Output.Good;
    out.recipe = st.Output.RecipeOnly;
    out.chInit = true;
  }
}

}  // namespace

applyResult applyScenario(DefectPanel& p, const snap::Scenario& s) {
  App& a = p.a;
  if (!a.Scene) return {};
  if (s.Model.ID != a.Scene->Info.ID || s.Width != a.Scene->W || s.Height != a.Scene->H) return {false, s.Model.ID};
  const snap::Meta meta = s.Meta();
  const snap::CoreRecipe cr = meta.Recipe.Core();

  a.Light = cr.Light.Clone();
  p.noise = cr.Noise;
  p.warp = cr.Warp;
  p.repairWarp();
  if (cr.Product != p.productOpts || cr.Product != a.Scene->Product) {
    p.productOpts = cr.Product;
    a.ApplyProduct(cr.Product);
  }

  p.strokes.clear();
  for (const snap::StrokeEntry& e : s.Strokes) {
    defect::strokeEntry entry;
    entry.enabled = e.Enabled;
    entry.isAuto = e.Auto;
    if (e.GV) entry.gv = std::make_shared<core::DefectStroke>(snap::CoreDefect(*e.GV));
    else if (e.Scene) entry.scene = std::make_shared<core::SceneStroke>(snap::CoreScene(*e.Scene));
    else continue;
    p.strokes.push_back(std::move(entry));
  }
  p.clearSelection();

  if (s.Studio) takeStudio(p, *s.Studio);
  if (!s.Created.empty()) p.studio.scen.created = s.Created;

  ++p.renderRev;
  a.NotifyLightChanged();
  if (p.active) p.requestRun();
  return {true, ""};
}

}  // namespace quev::app::studio
