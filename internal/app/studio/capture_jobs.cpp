// The capture jobs of the teach page and what their apply steps change: the folders the page
// owns, the held capture, and for a load the capture's recipe and parameter file.
#include "app/studio/capture_jobs.hpp"

#include <filesystem>
#include <optional>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/scenario.hpp"
#include "common/temp_dir.hpp"
#include "common/utf8.hpp"
#include "snap/capture.hpp"

namespace quev::app::studio {

namespace fs = std::filesystem;
using defect::DefectPanel;

namespace {

using scenePtr = std::shared_ptr<const model::Scene>;

// The good frame comes along while the channel's limits are still to be learned.
bool wantGood(const DefectPanel& p) { return !p.learned[defect::channelIndex(p.channel)] || p.relearn; }

void message(DefectPanel& p, std::string key, std::string text, bool err) {
  defect::snapSource& s = p.snapSrc;
  s.msgKey = std::move(key);
  s.msgText = std::move(text);
  s.msgErr = err;
}

ApplyStep failStep(DefectPanel& p, const common::Error& err) {
  return [&p, msg = err.Message()] { message(p, defect::kSnapErrorKey, msg, true); };
}

void removeDir(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) fs::remove_all(dir, ec);
}

// The last element of a folder path, a trailing separator aside.
std::string lastElement(const std::string& dir) {
  fs::path p = fs::path(dir).lexically_normal();
  if (!p.has_filename()) p = p.parent_path();
  return p.filename().string();
}

// A folder as the bookkeeping compares it: "a/b/" and "a/./b" are "a/b".
std::string folderKey(const fs::path& dir) {
  std::string s = dir.lexically_normal().string();
  while (s.size() > 1 && s.ends_with('/')) s.pop_back();
  return s;
}

// A new capture replaces the page's other sources: the live scene and a hand-loaded image.
void leaveOtherSources(DefectPanel& p) {
  p.liveFollow = false;
  defect::leaveLive(p);
  if (p.user.img) p.clearUserImage();
}

// The capture's strokes, noise and warp become the page's; its light and product stay out.
void adoptRecipe(DefectPanel& p, const snap::Meta& meta) {
  const snap::CoreRecipe cr = meta.Recipe.Core();
  p.strokes.clear();
  for (const core::DefectStroke& d : cr.Defects) {
    defect::strokeEntry e;
    e.gv = std::make_shared<core::DefectStroke>(d);
    p.strokes.push_back(std::move(e));
  }
  for (const core::SceneStroke& sc : cr.Scene) {
    defect::strokeEntry e;
    e.scene = std::make_shared<core::SceneStroke>(sc);
    p.strokes.push_back(std::move(e));
  }
  p.noise = cr.Noise;
  p.warp = cr.Warp;
  p.clearSelection();
  ++p.renderRev;
}

// A file or image read that failed names the capture job; the camera program's own do already.
common::Error snapError(const common::Error& err) {
  const std::string& m = err.Message();
  if (m.starts_with("snap: ") || m.starts_with("camera: ")) return err;
  return common::Wrapf(err, "snap: {}", err);
}

struct loadResult {
  snap::LoadedMeta loaded;
  std::optional<snapFetchResult> fetch;  // none: the capture is of another model or size
  defect::sessionParams params;
};

common::Result<loadResult> loadCapture(const std::string& path, const std::string& exe, const scenePtr& scene,
                                       int channel, bool good) {
  auto lm = snap::ReadMeta(path);
  if (!lm) return common::Fail(snapError(lm.error()));
  loadResult r{std::move(*lm), std::nullopt, {}};
  const snap::Meta& m = r.loaded.Meta;
  // Nothing past the description is read for another model.
  if (m.Model.ID != scene->Info.ID || m.Width != scene->W || m.Height != scene->H) return r;
  const std::string folder = r.loaded.Folder.string();
  auto f = snapFetch(exe, scene, folder, &m, {}, "", channel, good, scene->W, scene->H);
  if (!f) return common::Fail(snapError(f.error()));
  r.fetch = std::move(*f);
  r.params = defect::readSessionParams(folder, scene.get());
  return r;
}

void applyLoad(DefectPanel& p, loadResult& r) {
  defect::snapSource& s = p.snapSrc;
  snapFetchResult& f = *r.fetch;
  leaveOtherSources(p);
  if (r.params.file) p.applyParamsFile(*r.params.file);
  if (!r.params.msg.key.empty()) p.inspMsg = r.params.msg;

  const std::string capture = folderKey(r.loaded.Folder);
  const bool owned = isOwned(p, capture);
  dropSnapDirs(p, capture);
  if (owned) defect::ownDir(s, capture);
  s.srcDir = capture;
  if (!f.workDir.empty()) defect::ownDir(s, f.workDir);
  else s.workDir = owned ? capture : std::string();

  // The description as the folder holds it, not the one the camera program wrote.
  s.meta = r.loaded.Meta;
  s.frames = std::move(f.add);
  adoptRecipe(p, r.loaded.Meta);
  s.on = true;
  message(p, "defect.snap.loaded", lastElement(capture), false);
  s.checkedRev = 0;
  p.requestRun();
}

}  // namespace

void requestSnap(DefectPanel& p) {
  App& a = p.a;
  if (!a.Scene) return;
  const std::string exe = p.svc->findCameraExe();
  const scenePtr scene = a.Scene;
  a.Jobs.Run(kSnapJob, [&p, exe, meta = p.snapMeta(), channel = p.channel, good = wantGood(p),
                        scene]() -> ApplyStep {
    common::TempDir made("quev-snap", defect::captureTempRoot());
    if (made.path().empty()) return failStep(p, common::Error("snap: cannot create a temporary folder"));
    const std::string dir = made.path().string();
    auto f = snapFetch(exe, scene, dir, &meta, {}, dir, channel, good, scene->W, scene->H);
    if (!f) return failStep(p, f.error());
    made.Release();
    return [&p, dir, scene, f = std::move(*f)]() mutable {
      if (p.a.Scene != scene) {
        removeDir(dir);
        return;
      }
      defect::snapSource& s = p.snapSrc;
      leaveOtherSources(p);
      dropSnapDirs(p, dir);
      defect::ownDir(s, dir);
      s.srcDir = dir;
      s.workDir = f.workDir;
      s.meta = std::move(f.meta);
      s.frames = std::move(f.add);
      s.on = true;
      message(p, "defect.snap.ok", lastElement(dir), false);
      s.checkedRev = 0;
      // The held images are of the scene before: the run takes the new capture.
      ++p.renderRev;
      p.requestRun();
    };
  });
}

void requestSnapLoad(DefectPanel& p, const std::string& path) {
  App& a = p.a;
  if (!a.Scene) return;
  const std::string trimmed(common::Trim(path));
  if (trimmed.empty()) {
    message(p, "defect.snap.badPath", "", true);
    return;
  }
  const scenePtr scene = a.Scene;
  a.Jobs.Run(kSnapJob, [&p, trimmed, exe = p.svc->findCameraExe(), channel = p.channel, good = wantGood(p),
                        scene]() -> ApplyStep {
    auto r = loadCapture(trimmed, exe, scene, channel, good);
    if (!r) return failStep(p, r.error());
    return [&p, scene, r = std::move(*r)]() mutable {
      if (!r.fetch) {
        if (p.a.Scene == scene) message(p, "defect.snap.mismatch", r.loaded.Meta.Model.ID, true);
        return;
      }
      if (p.a.Scene != scene) {
        removeDir(r.fetch->workDir);
        return;
      }
      applyLoad(p, r);
    };
  });
}

bool snapStale(DefectPanel& p) {
  defect::snapSource& s = p.snapSrc;
  if (!s.on || s.live || !s.meta || !p.a.Scene) return false;
  if (s.checkedRev != p.renderRev) {
    s.stale = recipeKey(p.snapMeta().Recipe) != recipeKey(s.meta->Recipe);
    s.checkedRev = p.renderRev;
  }
  return s.stale;
}

void setSnapOff(DefectPanel& p) {
  p.snapSrc.on = false;
  ++p.renderRev;
  if (p.active) p.requestRun();
}

void closeSnap(DefectPanel& p) {
  scenarioClose(p);
  resetSnap(p);
}

}  // namespace quev::app::studio
