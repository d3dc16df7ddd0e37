// The live link and capture studio as the defect page sees them: their records in the page and
// the one seam through which the page calls them.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/live_client.hpp"
#include "common/error.hpp"
#include "core/gray.hpp"
#include "model/info.hpp"
#include "snap/meta.hpp"

namespace quev::app::defect {

class DefectPanel;

// Key of the fetched frames: camera channel and kind "test", "good" or "golden".
struct snapKey {
  int channel = 0;
  std::string kind;
  auto operator<=>(const snapKey&) const = default;
};

using frameTable = std::map<snapKey, std::shared_ptr<const core::GrayImage>>;

// The capture source: a capture folder or the live scene.
struct snapSource {
  bool on = false;
  bool live = false;
  std::optional<snap::Meta> meta;
  std::string path;  // typed in the capture section
  bool pathAuto = false;  // the path was chosen for the user
  std::string srcDir;
  std::string workDir;
  frameTable frames;
  std::vector<std::string> owned;  // temporary folders the page removes
  std::string liveSess;
  uint64_t liveRev = 0;
  // No new live scene is adopted before this, after a failed fetch.
  std::chrono::steady_clock::time_point liveRetry{};
  std::string msgKey, msgText;
  bool msgErr = false;
  // The stale check's answer and the render revision it was made at.
  uint64_t checkedRev = 0;
  bool stale = false;
};

// The studio's capture output and scenario state, and its publishing state; filled by the
// studio's own code.
struct studioOutput {};
struct livePublisher {};

using liveState = app::liveState;

// What a fetch hands back to the run.
struct snapFetchResult {
  std::optional<snap::Meta> meta;
  std::string workDir;
  frameTable add;  // frames to add to the cache
  std::shared_ptr<const core::GrayImage> test, good, golden;
  bool rendered = false;
};

inline constexpr const char* kErrNotConnected = "not connected to the camera studio";
// The capture-source message of a failed capture.
inline constexpr const char* kSnapErrorKey = "defect.snap.error";
inline constexpr const char* kErrNoFolders = "snap: capture folders are not available";

// The page's calls into the live link and the capture studio. This default does nothing: no
// tick, no close, no sections, and a live fetch fails as unconnected; the camera program is
// looked up as findCameraExe does.
class studioServices {
 public:
  virtual ~studioServices() = default;
  // Scenario autosave, then publishing (studio) or following (teach).
  virtual void Tick(DefectPanel&) {}
  // Removes the page's temporary folders at exit.
  virtual void Close(DefectPanel&) {}
  // Drops the capture source, keeping the chosen path.
  virtual void resetSnap(DefectPanel&) {}
  // Restores a remembered scenario of the new model (studio).
  virtual void scenarioModelLoaded(DefectPanel&) {}
  virtual void drawLiveSection(DefectPanel&) {}
  // True when the page must run again.
  virtual bool drawSnapSection(DefectPanel&) { return false; }
  virtual void drawOutputPanel(DefectPanel&) {}
  virtual common::Result<snapFetchResult> liveFetch(link::Client* client, uint64_t liveRev, const frameTable& cache,
                                                    int channel, bool wantGood, bool wantGolden, int64_t width,
                                                    int64_t height);
  // The channel's test (and good) images of a capture folder: from the cache, the folder's
  // files, or rendered.
  virtual common::Result<snapFetchResult> snapFetch(const std::string& cameraExe,
                                                    const std::shared_ptr<const model::Scene>& model,
                                                    const std::string& srcDir, const snap::Meta* meta,
                                                    const frameTable& cache, const std::string& workDir, int channel,
                                                    bool wantGood, int64_t width, int64_t height);
  // A live fetch of the run for that session and revision failed.
  virtual void liveFetchFailed(DefectPanel&, const std::string& /*liveSess*/, uint64_t /*liveRev*/,
                               const common::Error& /*err*/) {}
  // The camera program's path, or empty when there is none.
  virtual std::string findCameraExe();
};

// Records a temporary work folder as the page's own (once) and makes it the current one.
void ownDir(snapSource& src, const std::string& dir);

// Leaves a live scene the capture source shows: source off, its description and frames and the
// page's good and test images dropped, one render revision more. Otherwise nothing.
void leaveLive(DefectPanel& p);

}  // namespace quev::app::defect
