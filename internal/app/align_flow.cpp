// The shared alignment-box state and its edits.
#include "app/align_flow.hpp"

#include <algorithm>

#include "app/app.hpp"

namespace quev::app {

void AlignFlow::modelLoaded(std::shared_ptr<const model::Scene> s) {
  scene = std::move(s);
  Rois = scene ? scene->MachineRois : std::vector<core::AlignRoi>{};
  Config = core::DefaultAlignConfig;
  Scale = 2;
  Armed = false;
  ++Rev;
}

bool AlignFlow::Arm() {
  if (!scene || Rois.size() < kMinArmedRois) return false;
  Armed = true;
  ++Rev;
  return true;
}

void AlignFlow::Disarm() {
  if (!Armed) return;
  Armed = false;
  ++Rev;
}

void AlignFlow::SetRois(const std::vector<core::AlignRoi>& rois) {
  Rois = rois;
  Disarm();
}

void AlignFlow::ResetRois() {
  Rois = scene ? scene->MachineRois : std::vector<core::AlignRoi>{};
  Disarm();
}

void AlignFlow::SetConfig(const core::AlignConfig& cfg) {
  Config = cfg;
  Disarm();
}

void AlignFlow::SetScale(int n) {
  Scale = std::clamp(n, kMinAlignScale, kMaxAlignScale);
  Disarm();
}

AlignSnapshot AlignFlow::Snapshot() const { return AlignSnapshot{Rev, Armed, Rois, Scale, Config}; }

bool AlignFlow::Required() const { return app && app->profile == kTeach; }

std::unique_ptr<AlignFlow> newAlignFlow(App& app) {
  auto flow = std::make_unique<AlignFlow>();
  flow->app = &app;
  return flow;
}

AlignFlow* alignFlow(App* app) { return app ? app->align.get() : nullptr; }

}  // namespace quev::app
