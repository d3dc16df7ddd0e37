// Resetting the shared alignment-box state to a new scene.
#include "app/align_flow.hpp"

namespace quev::app {

void AlignFlow::modelLoaded(std::shared_ptr<const model::Scene> s) {
  scene = std::move(s);
  Rois = scene ? scene->MachineRois : std::vector<core::AlignRoi>{};
  Config = core::DefaultAlignConfig;
  Scale = 2;
  Armed = false;
  ++Rev;
}

std::unique_ptr<AlignFlow> newAlignFlow(App& app) {
  auto flow = std::make_unique<AlignFlow>();
  flow->app = &app;
  return flow;
}

}  // namespace quev::app
