// The alignment-box state shared by the alignment-box pages and the defect page.
#pragma once

#include <memory>
#include <vector>

#include "core/roi.hpp"
#include "model/info.hpp"

namespace quev::app {

class App;

struct AlignFlow {
  App* app = nullptr;
  std::shared_ptr<const model::Scene> scene;
  std::vector<core::AlignRoi> Rois;
  int Scale = 2;  // working scale
  core::AlignConfig Config = core::DefaultAlignConfig;
  bool Armed = false;
  int Rev = 0;

  // A new scene: its machine boxes as a new list, the default settings, scale 2, disarmed,
  // the next revision.
  void modelLoaded(std::shared_ptr<const model::Scene> s);
};

// Bound to the application, scale 2, the default settings, no scene, revision 0.
std::unique_ptr<AlignFlow> newAlignFlow(App& app);

}  // namespace quev::app
