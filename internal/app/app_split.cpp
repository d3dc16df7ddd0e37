// The application's side-by-side button and start-up split.
#include "app/app.hpp"
#include "app/split.hpp"
#include "app/text.hpp"
#include "ui/units.hpp"

namespace quev::app {

void App::SplitWithPeer() {
  // The own window is taken here, on the UI thread; the tiler only gets its id.
  ui::XWindowID own = be ? be->NativeWindow() : 0;
  SetHint(splitWithPeerHint(peerSystem(), selftest != nullptr, profile, own, peerForwarded()));
}

std::vector<std::string> App::peerForwarded() const {
  peerOptions o = peerGiven;
  o.lang = CurrentLang();
  o.theme = theme;
  o.fontSize = ui::uiFontSize;
  return peerArguments(o);
}

std::string App::peerProfile() const { return app::peerProfile(profile); }

}  // namespace quev::app
