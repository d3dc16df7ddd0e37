// The capture section of the teach page: its jobs "snap" (render the current scene into a
// temporary folder, or load a capture folder or description), the stale check, switching the
// capture off, the page's close step and the section itself. UI thread, but for the workers.
#pragma once

#include <string>

namespace quev::app::defect {
class DefectPanel;
}

namespace quev::app::studio {

inline constexpr const char* kSnapJob = "snap";

// Job "snap" rendering the current scene into a new "quev-snap-" folder; needs a model.
void requestSnap(defect::DefectPanel& p);
// Job "snap" reading the capture folder or description at path (trimmed; blank is refused).
void requestSnapLoad(defect::DefectPanel& p, const std::string& path);
// The scene was edited after the capture was taken; recomputed only when the render revision moved.
bool snapStale(defect::DefectPanel& p);
void setSnapOff(defect::DefectPanel& p);
// At exit: the last scenario edit written, then every owned folder deleted.
void closeSnap(defect::DefectPanel& p);
// True when the page must run again.
bool drawSnapSection(defect::DefectPanel& p);

}  // namespace quev::app::studio
