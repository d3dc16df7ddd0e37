// Studio publishing: debounce of the page's edits, the change key and the live-link section.
#include "app/studio/studio_publish.hpp"

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/live_renderer.hpp"
#include "app/text.hpp"
#include "ui/controls.hpp"
#include "ui/labels.hpp"

namespace quev::app::studio {

using defect::DefectPanel;

void tickStudio(DefectPanel& p, std::chrono::steady_clock::time_point now) {
  App& a = p.a;
  if (!a.live || !a.live->srv || !a.Scene) return;
  defect::livePublisher& pub = p.pub;
  if (!pub.session.empty() && pub.session != a.live->srv->Session()) {
    // A server started anew (a profile switch back) has no scene yet: give it the current one
    // at once, whatever was published to the one before.
    pub.scene = a.Scene;
    pub.rev = p.renderRev;
    pub.dirtyFrom.reset();
    publishLive(p);
    return;
  }
  if (a.Scene != pub.scene || p.renderRev != pub.rev) {
    pub.scene = a.Scene;
    pub.rev = p.renderRev;
    if (!pub.dirtyFrom) pub.dirtyFrom = now;
    pub.changedAt = now;
  }
  if (!pub.dirtyFrom) return;
  if (now - pub.changedAt < kPublishQuiet && now - *pub.dirtyFrom < kPublishMost) return;
  pub.dirtyFrom.reset();
  publishLive(p);
}

void publishLive(DefectPanel& p) {
  App& a = p.a;
  if (!a.live || !a.live->srv || !a.Scene) return;
  link::Server& srv = *a.live->srv;
  defect::livePublisher& pub = p.pub;
  if (pub.session != srv.Session()) {
    pub.key.clear();
    pub.session = srv.Session();
  }
  snap::Meta m = p.snapMeta();
  m.Producer = std::string(kStudioHello);
  std::string key =
      fmt::format("{}|{}|{}", static_cast<const void*>(a.Scene.get()), m.Model.ID, recipeKey(m.Recipe));
  if (key == pub.key) return;
  pub.key = std::move(key);
  snap::CoreRecipe cr = m.Recipe.Core();
  auto lit = localScene(a.Scene, cr.Product);
  if (!lit) return;
  auto r = std::make_shared<liveRenderer>(std::move(*lit), std::move(cr));
  srv.Publish([r](const std::string& ch, const std::string& kind) { return r->render(ch, kind); }, m);
}

void drawLiveStudio(DefectPanel& p) {
  if (!ui::Section(T("studio.section.live"), "studio-live")) return;
  const App& a = p.a;
  if (!a.live) {
    ui::Note(T("studio.live.off"));
    return;
  }
  if (!a.live->srv) {
    ui::Warn(T("studio.live.failed", "addr", a.live->addr, "msg", a.live->listenErr));
    return;
  }
  const link::Server& srv = *a.live->srv;
  ui::Note(T("studio.live.note"));
  ui::Note(T("studio.live.listening", "addr", srv.Addr()));
  const std::vector<link::Hello> peers = srv.Peers();
  if (peers.empty()) ui::Note(T("studio.live.noPeers"));
  for (const link::Hello& h : peers) ui::Note(T("studio.live.peer", "app", h.App, "pid", std::to_string(h.Pid)));
  ui::Note(T("studio.live.rev", "rev", std::to_string(srv.Rev())));
}

}  // namespace quev::app::studio
