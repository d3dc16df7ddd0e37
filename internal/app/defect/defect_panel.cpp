// The defect page's record, its life cycle, self-test hook and small operations, and its
// registration.
#include "app/defect/defect_panel.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/registry.hpp"
#include "app/text.hpp"

namespace quev::app::defect {

DefectPanel::DefectPanel(App& app, defectMode m, std::shared_ptr<studioServices> services)
    : svc(services ? std::move(services) : std::make_shared<studioServices>()), a(app), mode(m) {
  const bool synth = mode == defectModeSynth;
  // The teach program's own simulated capture starts misaligned, as the "camera" preset.
  if (!synth) warp = core::DefaultCaptureWarp();
  showMarks = synth;
  liveFollow = !synth;
  for (auto& p : inspectParams) p = freshParams();
}

std::string DefectPanel::Title() { return T(mode == defectModeSynth ? "tab.synth" : "tab.defect"); }

void DefectPanel::Activate() {
  active = true;
  if (lastReport && renderRev == renderedRev) {
    requestView();
    return;
  }
  requestRun();
}

void DefectPanel::Deactivate() {
  active = false;
  dragging = false;
  paramsOpen = false;
  sel.set.clear();
  if (sel.frame) sel.frame->Reset();
  frame.Reset();
  userMaskStop(*this);
  if (a.Viewer) a.Viewer->SetDoubleClickFit(true);
}

void DefectPanel::LightChanged() {
  ++renderRev;
  if (active) requestRun();
}

void DefectPanel::ModelLoaded() {
  userMaskStop(*this);
  svc->resetSnap(*this);
  strokes.clear();
  lastReport.reset();
  lastProbe.reset();
  probeRect.reset();
  golden.reset();
  test.reset();
  alignData = defectAlignState{};
  strokeSeed = 1;
  ++renderRev;
  sel.set.clear();
  if (sel.frame) sel.frame->Reset();
  learned = {};
  relearn = false;
  user.img.reset();
  user.path.clear();
  imgMsg.clear();
  inspectNow = false;
  for (auto& p : inspectParams) p = freshParams();
  frame.Reset();
  if (a.Viewer) a.Viewer->SetDoubleClickFit(true);
  if (a.Scene) {
    productOpts = a.Scene->Product;
    productLenScale = 1;
  }
  addAutoDefects();
  svc->scenarioModelLoaded(*this);
}

void DefectPanel::Selftest() {
  if (strokes.empty()) {
    const srPoint at = findSrPoint();
    auto s = std::make_shared<core::DefectStroke>();
    s->Kind = core::DefectBright;
    s->Shape = core::ShapeSpot;
    s->X = static_cast<double>(at.x);
    s->Y = static_cast<double>(at.y);
    s->Radius = 6;
    s->DeltaGv = 60;
    s->Amplitude = core::AmplitudeAbsolute;
    s->Softness = 0.3;
    s->Profile = core::ProfileLinear;
    s->Grain = 0;
    s->Seed = 1;
    strokes.push_back(strokeEntry{std::move(s), nullptr, true, false});
    strokeSeed = 2;
  }
  generateRandom(kSelftestBatchSeed, kSelftestBatchCount);
  ++renderRev;
  requestRun();
}

void DefectPanel::resetInspect() {
  const size_t ch = channelIndex(channel);
  inspectParams[ch] = freshParams();
  learned[ch] = false;
}

void DefectPanel::requestRelearn() {
  relearn = true;
  inspectNow = true;
}

std::vector<core::DefectStroke> DefectPanel::gvStrokes() const {
  std::vector<core::DefectStroke> out;
  for (const auto& e : strokes)
    if (e.enabled && e.gv) out.push_back(*e.gv);
  return out;
}

std::vector<core::SceneStroke> DefectPanel::sceneStrokes() const {
  std::vector<core::SceneStroke> out;
  for (const auto& e : strokes)
    if (e.enabled && e.scene) out.push_back(*e.scene);
  return out;
}

namespace {

// Half side of the solid sr block a point must sit in, and the ring step of the search.
constexpr int64_t kSrHalf = 10;
constexpr int64_t kSrRing = 8;

bool solidSr(const model::Scene& s, int64_t x, int64_t y) {
  if (x < kSrHalf || x >= s.W - kSrHalf || y < kSrHalf || y >= s.H - kSrHalf) return false;
  if (s.Material.size() < static_cast<size_t>(s.W * s.H)) return false;
  for (int64_t yy = y - kSrHalf; yy <= y + kSrHalf; ++yy)
    for (int64_t xx = x - kSrHalf; xx <= x + kSrHalf; ++xx)
      if (s.Material[static_cast<size_t>(yy * s.W + xx)] != core::kMaterialSR) return false;
  return true;
}

}  // namespace

srPoint DefectPanel::findSrPoint() const {
  if (!a.Scene) return {};
  const model::Scene& s = *a.Scene;
  const int64_t cx = s.W / 2, cy = s.H / 2;
  if (solidSr(s, cx, cy)) return {cx, cy};
  for (int64_t d = kSrRing; d <= std::max(s.W, s.H); d += kSrRing) {
    for (int64_t o = -d; o <= d; o += kSrRing) {
      const srPoint cands[] = {{cx + o, cy - d}, {cx + o, cy + d}, {cx - d, cy + o}, {cx + d, cy + o}};
      for (const srPoint& c : cands)
        if (solidSr(s, c.x, c.y)) return c;
    }
  }
  return {cx, cy};
}

std::unique_ptr<DefectPanel> newDefectPanel(App& app, defectMode mode) {
  return std::make_unique<DefectPanel>(app, mode);
}

DefectPanel* defectPanelOf(App* app) {
  if (!app) return nullptr;
  for (Panel* p : app->allPanels)
    if (p->ID() == kPageID) return dynamic_cast<DefectPanel*>(p);
  return nullptr;
}

void userMaskStop(DefectPanel& p) {
  p.um.active = false;
  p.um.frame.Reset();
  if (p.a.Viewer) p.a.Viewer->SetDoubleClickFit(true);
}

void RegisterDefectPanels(std::function<std::shared_ptr<studioServices>()> services) {
  auto make = [services](defectMode m) {
    return [services, m](App& a) -> std::unique_ptr<Panel> {
      return std::make_unique<DefectPanel>(a, m, services ? services() : nullptr);
    };
  };
  registerPanel(4, make(defectModeInspect), {Profile(kTeach)});
  registerPanel(1, make(defectModeSynth), {Profile(kStudio)});
}

}  // namespace quev::app::defect
