// Studio publishing: the synthesis page's scene goes to the live link shortly after each change.
#pragma once

#include <chrono>

namespace quev::app::defect {
class DefectPanel;
}

namespace quev::app::studio {

// A change is published once edits have been quiet this long, and at least this often while
// they go on.
inline constexpr std::chrono::milliseconds kPublishQuiet{120};
inline constexpr std::chrono::milliseconds kPublishMost{400};

// Every frame in the synthesis mode while the app has a live link; now is the frame's time.
void tickStudio(defect::DefectPanel& p, std::chrono::steady_clock::time_point now);
// Publishes the page's capture description unless nothing a capture shows has changed.
void publishLive(defect::DefectPanel& p);
// The studio's live-link section.
void drawLiveStudio(defect::DefectPanel& p);

}  // namespace quev::app::studio
