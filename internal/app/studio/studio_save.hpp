// The studio's capture save, job "studio-save": the description and scenario alone, or a
// capture folder rendered by the camera program with the scenario beside it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "snap/meta.hpp"
#include "snap/scenario.hpp"

namespace quev::app::defect {
class DefectPanel;
}

namespace quev::app::studio {

inline constexpr const char* kStudioSaveJob = "studio-save";
inline constexpr const char* kStudioProducer = "quev-camera-studio 1";
inline constexpr const char* kDescriptionOnlyFile = "snap.json.gz";

// What a save works on, taken on the UI thread when it is asked for.
struct studioSaveInput {
  snap::Meta meta;
  snap::Scenario scenario;
  std::string dir;
  std::vector<int> channels;
  bool good = false;
  bool recipe = false;  // the description only
  std::string cameraExe;
};

struct studioSaved {
  snap::Meta meta;
  std::string where;  // the description file of a description-only save, else the folder
};

// The description writer; tests make one fail.
using metaWriter = std::function<common::Status(const std::filesystem::path&, const snap::Meta&)>;

// Without a camera program a camera save fails with this (the panel shows its own text).
inline constexpr common::Sentinel ErrNoCamera{"studio: camera program not found"};

// The save on a worker. A description-only save removes an older "snap.json" and the channel
// images only once the scenario and "snap.json.gz" are in place, so the folder never holds two
// captures and a failed save leaves the old one readable.
common::Result<studioSaved> studioSave(const studioSaveInput& in, const metaWriter& write = {});

// The output folder field applied: the defaults on the first draw with a model, and the model's
// default capture folder while the field is blank or follows it.
void ensureOutputDefaults(defect::DefectPanel& p);
// The folder a save goes to: the field trimmed, else the default capture folder.
std::string outputDir(defect::DefectPanel& p);
// Job "studio-save" on the current scene and output settings; needs a model.
void requestSaveCapture(defect::DefectPanel& p);
// The studio's right column: output, scenario, live link, summary, last capture.
void drawOutputPanel(defect::DefectPanel& p);

}  // namespace quev::app::studio
