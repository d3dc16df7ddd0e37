// The teach page's live section: link state, following, the test source and mismatch help.
#include <filesystem>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "app/studio/teach_follow.hpp"
#include "app/text.hpp"
#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/labels.hpp"
#include "ui/tables.hpp"

namespace quev::app::studio {

namespace {

std::string sourceText(const defect::DefectPanel& p) {
  const defect::snapSource& s = p.snapSrc;
  if (p.user.img) return T("defect.manual.srcImage", "name", std::filesystem::path(p.user.path).filename().string());
  if (s.live) return T("defect.live.srcLive", "rev", std::to_string(s.liveRev));
  if (s.on && s.meta) return T("defect.live.srcSnap", "dir", s.srcDir);
  return T("defect.live.srcLocal");
}

int modelIndex(const App& a, const std::string& id) {
  for (size_t i = 0; i < a.Models.size(); ++i)
    if (a.Models[i].ID == id) return static_cast<int>(i);
  return -1;
}

}  // namespace

void drawLiveSection(defect::DefectPanel& p) {
  if (!ui::Section(T("defect.section.live"), "defect-live")) return;
  App& a = p.a;
  if (!a.live || !a.live->cli) {
    ui::Note(T("defect.live.off"));
    return;
  }
  const liveState& st = p.liveSt;
  ui::Note(T("defect.live.note"));
  if (st.connected) {
    ui::Note(T("defect.live.connected", "app", st.peer.App, "pid", std::to_string(st.peer.Pid), "addr", a.live->addr));
  } else {
    ui::Note(T("defect.live.waiting", "addr", a.live->addr));
    if (!waitingOnly(st.err)) ui::Warn(st.err->Message());
  }
  bool follow = p.liveFollow;
  if (ui::Check(T("defect.live.follow"), "live-follow", follow) && follow != p.liveFollow) setLiveFollow(p, follow);

  std::vector<std::pair<std::string, std::string>> rows = {{T("defect.live.source"), sourceText(p)}};
  if (st.connected && st.scene) {
    const link::Scene& sc = *st.scene;
    rows.emplace_back(T("defect.live.studioRev"), std::to_string(sc.Rev));
    rows.emplace_back(T("defect.snap.model"), sc.Meta.Model.ID);
    rows.emplace_back(T("defect.snap.defects"), std::to_string(sc.Meta.Recipe.Defects.size()));
    if (sc.Meta.Recipe.Warp) rows.emplace_back(T("defect.snap.warp"), defect::warpSummary(*sc.Meta.Recipe.Warp));
  }
  ui::KVTable("live-kv", rows);

  if (!p.liveMismatch.empty() && p.liveFollow) {
    ui::Warn(T("defect.live.mismatch", "model", p.liveMismatch));
    const int idx = modelIndex(a, p.liveMismatch);
    if (idx < 0) ui::Warn(T("defect.live.noModel", "model", p.liveMismatch));
    else if (ui::Button(T("defect.live.switchModel"), "live-switch")) a.LoadModel(idx);
  }
  const defect::snapSource& s = p.snapSrc;
  if (s.live && s.msgKey.starts_with(kLiveKeyPrefix)) ui::Warn(T(s.msgKey, "msg", s.msgText));
}

}  // namespace quev::app::studio
