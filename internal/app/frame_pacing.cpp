// When the next frame is due: the wishes a frame leaves with the window layer.
#include <algorithm>
#include <chrono>

#include "app/app.hpp"
#include "app/live_link.hpp"
#include "ui/gui_timers.hpp"

namespace quev::app {
namespace {

// Live traffic reaches the pages through their per-frame ticks.
constexpr double kLivePollSeconds = 0.25;
// Frames drawn after one that applied a job's result.
constexpr int kSettleFrames = 3;

}  // namespace

void App::wishNextFrame(bool applied) {
  if (!be) return;
  // A job's result may change what the next frames lay out (a dialog it opens sizes itself over
  // them); running jobs show as busy.
  if (applied) settleFrames = kSettleFrames;
  if (selftest || settleFrames > 0 || loading || Jobs.AnyBusy() || (Viewer && Viewer->Uploading())) {
    if (settleFrames > 0) --settleFrames;
    be->RedrawWithin(0);
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto until = [this](Clock::time_point at, Clock::time_point now) {
    be->RedrawWithin(std::max(std::chrono::duration<double>(at - now).count(), 0.0));
  };
  const Clock::time_point now = Clock::now();
  if (exitAfter.count() > 0) until(start + std::chrono::duration_cast<Clock::duration>(exitAfter), now);
  const updateState::Clock::time_point un = update.now();
  if (update.closeAt != updateState::Clock::time_point{}) until(update.closeAt, un);
  if (update.client && !update.checking && update.nextCheck != updateState::Clock::time_point{})
    until(update.nextCheck, un);
  if (live) be->RedrawWithin(kLivePollSeconds);
  if (const double gui = ui::NextGuiChange(); gui >= 0) be->RedrawWithin(gui);
}

}  // namespace quev::app
