// The teach page's capture section: the capture switch, Snap, the path with Load and Save,
// the held capture's description, the stale warning and the section's message.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/capture_dir.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "app/studio/capture_jobs.hpp"
#include "app/studio/teach_follow.hpp"
#include "app/text.hpp"
#include "common/utf8.hpp"
#include "imgui.h"
#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/labels.hpp"
#include "ui/tables.hpp"

namespace quev::app::studio {

using defect::DefectPanel;

namespace {

// "red-test, red-good" of the held frames, sorted.
std::string heldImages(const defect::frameTable& frames) {
  std::vector<std::string> names;
  for (const auto& [k, img] : frames) names.push_back(snap::ChannelName(k.channel) + "-" + k.kind);
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out.append(out.empty() ? "" : ", ").append(n);
  return out;
}

// The switch toggled to on; true when the page must run.
bool switchOn(DefectPanel& p, bool on) {
  defect::snapSource& s = p.snapSrc;
  if (s.live) {
    setLiveFollow(p, false);
    return false;
  }
  if (!on) {
    setSnapOff(p);
    return false;
  }
  if (p.user.img) p.clearUserImage();
  p.liveFollow = false;
  if (!s.meta) {
    requestSnap(p);
    return false;
  }
  s.on = true;
  ++p.renderRev;
  return true;
}

void drawMeta(DefectPanel& p) {
  const defect::snapSource& s = p.snapSrc;
  const snap::Meta& m = *s.meta;
  std::vector<std::pair<std::string, std::string>> rows;
  if (s.live) rows.emplace_back(T("defect.snap.folder"), T("defect.live.srcLive", "rev", std::to_string(s.liveRev)));
  else rows.emplace_back(T("defect.snap.folder"), s.srcDir);
  rows.emplace_back(T("defect.snap.producer"), m.Producer);
  rows.emplace_back(T("defect.snap.created"), m.Created);
  rows.emplace_back(T("defect.snap.model"), m.Model.ID);
  rows.emplace_back(T("defect.snap.size"), fmt::format("{}x{}", m.Width, m.Height));
  rows.emplace_back(T("defect.snap.images"), heldImages(s.frames));
  rows.emplace_back(T("defect.snap.defects"), std::to_string(m.Recipe.Defects.size()));
  if (m.Recipe.Warp) rows.emplace_back(T("defect.snap.warp"), defect::warpSummary(*m.Recipe.Warp));
  ui::KVTable("snap-meta", rows);
  if (m.Recipe.Warp) ui::Warn(T("defect.snap.warpNote"));
}

}  // namespace

bool drawSnapSection(DefectPanel& p) {
  if (!ui::Section(T("defect.section.snap"), "defect-snap")) return false;
  App& a = p.a;
  defect::snapSource& s = p.snapSrc;
  bool run = false;
  ui::Note(T("defect.snap.note"));
  if (const std::string exe = p.svc->findCameraExe(); !exe.empty()) ui::Note(T("defect.snap.camera", "path", exe));
  else ui::Note(T("defect.snap.noCamera"));

  bool on = s.on;
  if (ui::Check(T("defect.snap.use"), "snap-on", on)) run = switchOn(p, on);

  const float height = ImGui::GetFrameHeight() + 2;
  const std::string snapCap = T("defect.snap.button");
  if (ui::ButtonSized(snapCap, "snap-go", ImVec2(ui::ButtonWidth(snapCap), height), !a.Jobs.Busy(kSnapJob)))
    requestSnap(p);

  if (s.pathAuto || common::Trim(s.path).empty()) {
    s.path = defaultCaptureDir(a.Scene.get());
    s.pathAuto = true;
  }
  if (ui::InputText(T("defect.snap.path"), "snap-path", s.path, T("defect.snap.pathHint"))) s.pathAuto = false;
  const std::string load = T("defect.snap.load"), save = T("defect.snap.save");
  if (ui::Button(load, "snap-load")) requestSnapLoad(p, s.path);
  ui::WrapSameLine(save);
  if (ui::ButtonSized(save, "snap-save", ImVec2(ui::ButtonWidth(save), height), !a.Jobs.Busy("session-save")))
    p.requestSaveSession();
  ui::Note(T("defect.save.note"));

  if (s.meta) drawMeta(p);
  if (snapStale(p)) ui::Warn(T("defect.snap.stale"));
  if (!s.msgKey.empty() && !s.msgKey.starts_with(kLiveKeyPrefix)) {
    const std::string line = T(s.msgKey, "msg", s.msgText);
    if (s.msgErr) ui::Warn(line);
    else ui::Note(line);
  }
  p.inspMsg.draw();
  return run;
}

}  // namespace quev::app::studio
