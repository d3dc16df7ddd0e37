// Starting, closing and ticking: the live link and the pages' per-frame hook.
#include "app/app.hpp"

namespace quev::app {

void App::tickPanels() {
  for (Panel* p : allPanels)
    if (auto* t = dynamic_cast<Ticker*>(p)) t->Tick();
}

void App::StartLive(const std::string& addr) {
  if (live || addr.empty()) return;
  liveAddr = addr;
  linkOn = true;
  auto l = std::make_unique<liveLink>();
  l->addr = addr;
  if (profile == kStudio) {
    auto srv = link::Server::Listen(addr, kStudioHello);
    if (srv) l->srv = std::move(*srv);
    else l->listenErr = srv.error().Message();
  } else {
    l->cli = newLiveClient(addr, std::string(kTeachHello));
  }
  live = std::move(l);
}

void App::closeLive() {
  if (!live) return;
  // Taken out first, so the per-frame hooks see no link while it closes.
  std::unique_ptr<liveLink> l = std::move(live);
  live.reset();
  if (l->srv) (void)l->srv->Close();
  if (l->cli) l->cli->Close();
}

}  // namespace quev::app
