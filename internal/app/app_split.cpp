// The application's side-by-side button and start-up split.
#include "app/app.hpp"
#include "app/split.hpp"

namespace quev::app {

void App::SplitWithPeer() {
  // The own window is taken here, on the UI thread; the tiler only gets its id.
  ui::XWindowID own = be ? be->NativeWindow() : 0;
  SetHint(splitWithPeerHint(peerSystem(), selftest != nullptr, profile, own));
}

std::string App::peerProfile() const { return app::peerProfile(profile); }

}  // namespace quev::app
