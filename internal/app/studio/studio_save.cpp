// Job "studio-save": what it takes from the page, the two ways a capture is saved, and what
// its apply steps show.
#include "app/studio/studio_save.hpp"

#include <filesystem>

#include "app/app.hpp"
#include "app/capture_dir.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"
#include "app/studio/scenario.hpp"
#include "app/text.hpp"
#include "common/fsio.hpp"
#include "common/utf8.hpp"
#include "snap/capture.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::app::studio {

namespace fs = std::filesystem;
using defect::DefectPanel;

namespace {

// Channel images a camera save leaves; a description-only save takes them away.
void removeCapture(const fs::path& dir) {
  std::error_code ec;
  fs::remove(dir / snap::kMetaFile, ec);
  for (int ch = 0; ch < 3; ++ch)
    for (const char* kind : {"test", "good"}) fs::remove(dir / snap::ImageFile(snap::ChannelName(ch), kind), ec);
}

common::Result<studioSaved> saveDescription(const studioSaveInput& in, const metaWriter& write) {
  const fs::path dir(in.dir);
  if (auto st = common::MakeDirs(dir); !st) return common::Fail(st.error());
  if (auto st = snap::WriteScenario(dir / snap::kScenarioFile, in.scenario); !st) return common::Fail(st.error());
  const fs::path file = dir / kDescriptionOnlyFile;
  if (auto st = write ? write(file, in.meta) : snap::WriteMeta(file, in.meta); !st) return common::Fail(st.error());
  // Only now: until the new description is in place the old capture stays whole.
  removeCapture(dir);
  return studioSaved{in.meta, file.string()};
}

common::Result<studioSaved> saveCamera(const studioSaveInput& in) {
  if (in.cameraExe.empty()) return common::Fail(common::Error(ErrNoCamera));
  auto back = defect::cameraCapture(in.cameraExe, in.meta, in.dir, in.channels, in.good);
  if (!back) return common::Fail(back.error());
  if (auto st = snap::WriteScenario(fs::path(in.dir) / snap::kScenarioFile, in.scenario); !st)
    return common::Fail(st.error());
  return studioSaved{std::move(*back), in.dir};
}

void message(defect::studioOutput& out, std::string key, std::string text, bool err) {
  out.msgKey = std::move(key);
  out.msgText = std::move(text);
  out.msgErr = err;
}

}  // namespace

common::Result<studioSaved> studioSave(const studioSaveInput& in, const metaWriter& write) {
  return in.recipe ? saveDescription(in, write) : saveCamera(in);
}

void ensureOutputDefaults(DefectPanel& p) {
  if (!p.a.Scene) return;
  defect::studioOutput& out = p.studio;
  if (!out.chInit) {
    out.channels = {true, true, true};
    out.good = true;
    out.recipe = false;
    out.chInit = true;
  }
  if (common::Trim(out.dir).empty() || (!out.dirDefault.empty() && out.dir == out.dirDefault)) {
    out.dir = defaultCaptureDir(p.a.Scene.get());
    out.dirDefault = out.dir;
  }
}

std::string outputDir(DefectPanel& p) {
  const std::string dir(common::Trim(p.studio.dir));
  return dir.empty() ? defaultCaptureDir(p.a.Scene.get()) : dir;
}

void requestSaveCapture(DefectPanel& p) {
  App& a = p.a;
  if (!a.Scene) return;
  // Asked for before the panel was ever drawn: the panel's defaults still hold.
  ensureOutputDefaults(p);
  defect::studioOutput& out = p.studio;
  studioSaveInput in;
  in.meta = p.snapMeta();
  in.meta.Producer = kStudioProducer;
  in.scenario = scenarioSnapshot(p);
  in.dir = outputDir(p);
  for (int ch = 0; ch < 3; ++ch)
    if (out.channels[static_cast<size_t>(ch)]) in.channels.push_back(ch);
  in.good = out.good;
  in.recipe = out.recipe;
  in.cameraExe = p.svc->findCameraExe();
  message(out, "", "", false);
  a.Jobs.Run(kStudioSaveJob, [&p, in = std::move(in)]() -> ApplyStep {
    auto saved = studioSave(in);
    if (!saved) {
      if (saved.error().Is(ErrNoCamera)) return [&p] { message(p.studio, "studio.out.noCamera", "", true); };
      return [&p, msg = saved.error().Message()] {
        message(p.studio, "studio.out.error", msg, true);
        p.a.SetHint(T("common.error", "msg", msg));
      };
    }
    return [&p, saved = std::move(*saved)]() mutable {
      defect::studioOutput& o = p.studio;
      o.last = std::move(saved.meta);
      o.lastDir = saved.where;
      message(o, "studio.out.saved", saved.where, false);
    };
  });
}

}  // namespace quev::app::studio
