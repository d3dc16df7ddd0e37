// The alignment-box state shared by the alignment-box pages and the defect page.
#pragma once

#include <memory>
#include <vector>

#include "core/roi.hpp"
#include "model/info.hpp"

namespace quev::app {

class App;

// What one run takes of the flow when it is requested; later edits cannot reach it.
struct AlignSnapshot {
  int Rev = 0;
  bool Armed = false;
  std::vector<core::AlignRoi> Rois;
  int Scale = 2;
  core::AlignConfig Config = core::DefaultAlignConfig;
};

// The working scale of the alignment lies in 1..4.
inline constexpr int kMinAlignScale = 1;
inline constexpr int kMaxAlignScale = 4;
// Fewer boxes cannot fit a similarity.
inline constexpr size_t kMinArmedRois = 2;

// Every change that makes an alignment result stale raises Rev; edits disarm. Nothing here
// requests a run: the pages ask the defect page for one after each change.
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
  // Needs a scene and at least two boxes; arming again still raises Rev.
  bool Arm();
  void Disarm();
  void SetRois(const std::vector<core::AlignRoi>& rois);
  void ResetRois();
  void SetConfig(const core::AlignConfig& cfg);
  void SetScale(int n);
  AlignSnapshot Snapshot() const;
  // The teach profile inspects only after a usable alignment.
  bool Required() const;
};

// Bound to the application, scale 2, the default settings, no scene, revision 0.
std::unique_ptr<AlignFlow> newAlignFlow(App& app);

// The application's flow; none before the teach pages were built, and for no application.
AlignFlow* alignFlow(App* app);

}  // namespace quev::app
