// The job "session-save": the images of the session by the route the page's source allows,
// then its parameter file, always last.
#include <functional>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"
#include "app/text.hpp"
#include "common/fsio.hpp"
#include "common/path.hpp"

namespace quev::app::defect {

namespace {

constexpr const char* kSaveJob = "session-save";

}  // namespace

void DefectPanel::requestSaveSession() {
  if (!a.Scene) return;
  const std::string dir = sessionDir();
  const inspect::ParamsFile params = paramsSnapshot(*this);
  // A hand-loaded image has no good sample and no description: only the parameters are saved.
  const bool paramsOnly = user.img != nullptr;
  std::function<common::Status()> images;
  if (paramsOnly) {
    images = [dir] { return common::MakeDirs(dir); };
  } else if (snapSrc.live && snapSrc.meta) {
    images = [svc = svc, dir, client = liveSt.client, rev = snapSrc.liveRev, meta = *snapSrc.meta,
              frames = snapSrc.frames, w = a.Scene->W, h = a.Scene->H]() -> common::Status {
      auto m = saveLive(*svc, dir, client, rev, meta, frames, w, h);
      if (!m) return common::Fail(m.error());
      return {};
    };
  } else {
    snap::Meta meta = snapSrc.on && snapSrc.meta ? *snapSrc.meta : snapMeta();
    if (std::string exe = svc->findCameraExe(); !exe.empty()) {
      images = [exe, meta = std::move(meta), dir]() -> common::Status {
        auto m = cameraCapture(exe, meta, dir, {0, 1, 2}, true);
        if (!m) return common::Fail(m.error());
        return {};
      };
    } else {
      images = [dir, scene = a.Scene, meta = std::move(meta)]() -> common::Status {
        auto m = saveLocal(dir, scene, &meta);
        if (!m) return common::Fail(m.error());
        return {};
      };
    }
  }
  snapSrc.msgKey.clear();
  a.Jobs.Run(kSaveJob, [this, dir, params, images, paramsOnly]() -> ApplyStep {
    common::Status st = images();
    if (st) st = inspect::WriteParamsFile(common::JoinPath(dir, inspect::kParamsFileName), params);
    if (!st) {
      return [this, msg = st.error().Message()] {
        snapSrc.msgKey = "defect.save.error";
        snapSrc.msgText = msg;
        snapSrc.msgErr = true;
        a.SetHint(T("common.error", "msg", msg));
      };
    }
    return [this, dir, paramsOnly] {
      snapSrc.msgKey = paramsOnly ? "defect.save.paramsOnly" : "defect.save.ok";
      snapSrc.msgText = dir;
      snapSrc.msgErr = false;
      inspMsg.clear();
    };
  });
}

}  // namespace quev::app::defect
