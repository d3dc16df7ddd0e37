// The alignment bench's page object: defaults, lifecycle, the input key and the registration of
// the alignment pages.
#include "app/align/align_panel.hpp"

#include "app/align/bench_texts.hpp"
#include "app/align/flow_panel.hpp"
#include "app/align/flow_texts.hpp"
#include "app/app.hpp"
#include "app/registry.hpp"
#include "app/text.hpp"
#include "app/text_rows.hpp"

namespace quev::app::align {

std::vector<core::AlignRoi> cloneRois(const std::vector<core::AlignRoi>& rois) { return rois; }

AlignPanel::AlignPanel(App& app) : a(app) {}

std::string AlignPanel::Title() { return T("tab.align"); }

void AlignPanel::Activate() {
  active = true;
  showCurrent();
}

void AlignPanel::showCurrent() {
  if (dirty || !tpl) {
    requestRun(true);
  } else {
    requestView();
  }
}

void AlignPanel::Deactivate() {
  active = false;
  dragging = false;
}

void AlignPanel::ModelLoaded() {
  rois = a.Scene ? cloneRois(a.Scene->MachineRois) : std::vector<core::AlignRoi>{};
  occs.clear();
  selected = -1;
  report.reset();
  truth.reset();
  heat.reset();
  tpl.reset();
  input.reset();
  reference.reset();
  design.reset();
  designInfo = {};
  dirty = true;
}

void AlignPanel::LightChanged() {
  if (source != "light") return;
  dirty = true;
  if (active && autoRun) requestRun(true);
}

void AlignPanel::Selftest() {
  if (a.Scene && rois.size() < 2) rois = cloneRois(a.Scene->MachineRois);
  requestRun(true);
}

core::WarpParams AlignPanel::scaledParams() const {
  const double s = scale;
  core::WarpParams p = params;
  p.Tx /= s;
  p.Ty /= s;
  p.BendAmplitude /= s;
  p.BendWavelength /= s;
  p.BlurSigma /= s;
  p.Occlusions.clear();
  p.Occlusions.reserve(occs.size());
  for (const auto& o : occs) p.Occlusions.push_back({o.X / s, o.Y / s, o.W / s, o.H / s, o.Value});
  return p;
}

std::vector<core::AlignRoi> AlignPanel::scaledRois() const {
  const double s = scale;
  std::vector<core::AlignRoi> out;
  out.reserve(rois.size());
  for (const auto& r : rois) out.push_back({r.Name, r.X / s, r.Y / s, r.W / s, r.H / s});
  return out;
}

alignKey AlignPanel::inputKey() const {
  alignKey k;
  k.params = params;
  k.params.Occlusions.clear();
  k.occs = occs;
  k.rois = rois;
  k.scale = scale;
  k.source = source;
  k.tpl = tplSource;
  k.config = config;
  if (source == "light") {
    k.light = a.Light.Clone();
    k.channel = a.CameraChannel();
  }
  return k;
}

bool AlignPanel::reportStale() const { return report && !(reportKey == inputKey()); }

void MergeTexts() {
  MergeRows(benchTexts());
  MergeRows(benchViewTexts());
  MergeRows(flowTexts());
}

void RegisterAlignPanel() {
  registerPanel(2, [](App& a) { return std::make_unique<AlignPanel>(a); }, {Profile(kTeach)});
}

void RegisterAlignFlowPanels() {
  registerPanel(1, [](App& a) { return newAlignFlowPanel(a, false); }, {Profile(kTeach)});
  registerPanelFor(1, [](App& a) { return newAlignFlowPanel(a, true); }, {Profile(kTeach)}, {access::Role::Operator});
}

}  // namespace quev::app::align
