// The live link and capture studio as the defect page sees them: their records in the page and
// the one seam through which the page calls them.
#pragma once

#include <array>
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

// The studio's scenario file: its path field, autosave and the section's message.
struct scenarioState {
  bool init = false;
  std::string path;
  bool pathAuto = false;  // the path follows the model's default
  bool remember = false;  // autosave, and restore on a model load
  bool armed = false;     // set once the model-load restore is done
  std::string created;
  std::string lastSaved;  // the XML last written, or as it stood after the restore
  std::chrono::steady_clock::time_point lastTick{};
  std::string msgKey, msgText;
  bool msgErr = false;
  // Autosave's check of what a path held before its first write there: the path found fit, and
  // the path held because it belongs to another model or is no scenario.
  std::string checkedPath, heldPath;

  void message(std::string key, std::string text, bool err) {
    msgKey = std::move(key);
    msgText = std::move(text);
    msgErr = err;
  }
};

// The studio's capture output and its scenario file.
struct studioOutput {
  std::string dir;
  std::string dirDefault;  // the default folder put in the field; the field follows the model while it holds it
  std::array<bool, 3> channels{};  // red, green, blue
  bool chInit = false;
  bool good = false;
  bool recipe = false;  // the description only
  std::optional<snap::Meta> last;
  std::string lastDir;
  std::string msgKey, msgText;
  bool msgErr = false;
  scenarioState scen;
  // An output folder a scenario put in the field, shown until the field is edited or a save is
  // made from the panel; openOut opens the section once to show it.
  std::string fromScenario;
  bool openOut = false;
};

// What the studio last published to the live link.
struct livePublisher {
  std::shared_ptr<const model::Scene> scene;
  uint64_t rev = 0;
  std::optional<std::chrono::steady_clock::time_point> dirtyFrom;
  std::chrono::steady_clock::time_point changedAt{};
  std::string key;
  std::string session;  // the server the key was published to
};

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
  // The capture jobs "snap" (render the current scene, load a folder or description), the
  // stale check, the capture off as test source, and the studio's job "studio-save".
  virtual void requestSnap(DefectPanel&) {}
  virtual void requestSnapLoad(DefectPanel&, const std::string& /*path*/) {}
  virtual bool snapStale(DefectPanel&) { return false; }
  virtual void setSnapOff(DefectPanel&) {}
  virtual void requestSaveCapture(DefectPanel&) {}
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
