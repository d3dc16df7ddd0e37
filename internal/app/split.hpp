// Side-by-side mode: a second copy of the program in the other profile, tiled beside this one.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "ui/backend.hpp"
#include "ui/x11_windows.hpp"

namespace quev::app {

// The peer looks for its window this long, one look every kPeerLookEvery.
inline constexpr int64_t kPeerWaitMS = 8000;
inline constexpr std::chrono::milliseconds kPeerLookEvery{200};

// What the peer code needs of the system; peerSystem() is the real one, tests bring fakes.
struct PeerSystem {
  std::function<common::Result<std::string>()> programPath;
  // Starts argv detached and collects its exit in the background; the process id.
  std::function<common::Result<pid_t>(const std::vector<std::string>& argv)> spawn;
  // Runs a task on a background thread of its own.
  std::function<void(std::function<void()>)> background;
  std::function<std::optional<ui::XWindowID>(pid_t)> windowOfProcess;
  std::function<std::optional<ui::WindowRect>(ui::XWindowID)> workAreaOf;
  std::function<void(ui::XWindowID, const ui::WindowRect&)> place;
  std::function<int64_t()> uptimeMS;
  std::function<void(std::chrono::milliseconds)> sleep;
};

// The real system: this process's executable, posix_spawn, threads, X11 and the clock.
const PeerSystem& peerSystem();

// Milliseconds of the monotonic clock; only differences mean anything.
int64_t uptimeMS();

// "teach" when profile is "studio", else "studio".
std::string peerProfile(std::string_view profile);

// The two halves of a work area: the own window left, the peer right (half = W / 2 towards zero).
struct Halves {
  ui::WindowRect own, peer;
};
Halves splitArea(const ui::WindowRect& area);

// Places own and peer on the halves of the own window's work area; nothing when that is unknown.
void tileWindows(const PeerSystem& sys, ui::XWindowID own, ui::XWindowID peer);

// Waits up to kPeerWaitMS for the peer's window and tiles both; the first look comes at once.
// Without an own window nothing happens. Nothing is reported either way.
void tileWithPeer(const PeerSystem& sys, ui::XWindowID own, pid_t peer);

// The options the peer takes over so that it shows the same machine in the same look: "-ref",
// "-config" and "-link" as this program was given them, the language, theme and font size as
// they are now. Never a password.
struct peerOptions {
  std::string ref, config, link;  // empty: not given
  std::string lang, theme;
  double fontSize = 0;
};
// The argument pairs of o, in a fixed order.
std::vector<std::string> peerArguments(const peerOptions& o);

// Starts the program's own executable with "-profile", profile, "-split-peer" and forwarded as
// separate arguments (no shell), detached, and the tiler beside it; sys must outlive the tiler.
// own is this program's window, taken on the UI thread. Errors: the path error as it stands, or
// "starting <exe>: <cause>".
common::Status spawnPeer(const PeerSystem& sys, std::string_view profile, ui::XWindowID own,
                         const std::vector<std::string>& forwarded = {});

// The status-bar hint of the side-by-side button, after starting the peer (never in self-test).
std::string splitWithPeerHint(const PeerSystem& sys, bool selftest, std::string_view ownProfile,
                              ui::XWindowID own, const std::vector<std::string>& forwarded = {});

}  // namespace quev::app
