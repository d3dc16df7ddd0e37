// A teaching session's folder: its parameter file, the capture writers behind the session save
// and the camera program they may run.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/defect/stroke_entry.hpp"
#include "app/defect/studio_seam.hpp"
#include "camera/render.hpp"
#include "camera/save.hpp"
#include "common/error.hpp"
#include "inspect/paramsfile.hpp"
#include "model/info.hpp"
#include "snap/meta.hpp"

namespace quev::app::defect {

inline constexpr const char* kCameraExeEnv = "QUEV_CAMERA_EXE";
inline constexpr std::chrono::seconds kCameraLimit{600};
// Only this much of the camera program's output reaches a message.
inline constexpr size_t kCameraOutputTail = 400;

// The parameter file of a folder checked against the model: none with an empty message when
// there is no file, none with the error or mismatch line, or the file with its "loaded" line.
struct sessionParams {
  std::optional<inspect::ParamsFile> file;
  statusMsg msg;
};
sessionParams readSessionParams(const std::string& dir, const model::Scene* scene);

// The page's inspection settings as a parameter file record, taken on the UI thread.
inspect::ParamsFile paramsSnapshot(const DefectPanel& p);

// Where the capture jobs and the camera runs make their temporary folders: the system's
// temporary folder while empty. The self-test sets its output folder, as it writes nowhere else.
void setCaptureTempRoot(std::string dir);
std::string captureTempRoot();

// $QUEV_CAMERA_EXE when it names a regular file, else "camera" beside this program, else the
// first "camera" in an absolute entry of PATH (never the working folder); empty when none.
std::string findCameraExe();

// Runs the camera program: "-in in -out out -mode image -channels <names>", "-good" last when
// set; standard output and error together, killed after limit. A failure carries the cause
// and the output's last kCameraOutputTail bytes, trimmed.
common::Status runCamera(const std::string& exe, const std::string& in, const std::string& out,
                         const std::vector<int>& channels, bool good, std::chrono::milliseconds limit = kCameraLimit);

// Runs the camera program on the description (written into a fresh temporary folder, removed
// on every way out) to render the channels, with their good samples when good is set, into
// folder; returns the description it wrote there, an older "snap.json.gz" there removed.
// Killed after kCameraLimit.
common::Result<snap::Meta> cameraCapture(const std::string& exe, const snap::Meta& meta, const std::string& folder,
                                         const std::vector<int>& channels, bool good,
                                         std::chrono::milliseconds limit = kCameraLimit);

// The one way frames of a session reach its folder: the capture writer (images under temporary
// names, earlier ones kept until the new description is in place), then an older compressed
// description goes. The written description is returned.
common::Result<snap::Meta> writeCapture(const std::string& dir, camera::Result& capture,
                                        camera::detail::RenameFn rename = &std::rename);

// Renders the test and good image of the three channels from the description's recipe and
// writes them with the description into folder.
common::Result<snap::Meta> saveLocal(const std::string& folder, const std::shared_ptr<const model::Scene>& scene,
                                     const snap::Meta* meta);

// Writes the test and good image of the three channels of a live scene with its description;
// frames not in the table are fetched from the studio through svc.
common::Result<snap::Meta> saveLive(studioServices& svc, const std::string& dir,
                                    const std::shared_ptr<link::Client>& client, uint64_t rev, const snap::Meta& meta,
                                    const frameTable& frames, int64_t width, int64_t height);

}  // namespace quev::app::defect
