// Side-by-side peer: its command line, the tiling arithmetic, the wait for its window and the hint.
#include "app/split.hpp"

#include "app/profile.hpp"
#include "app/text.hpp"
#include "common/format.hpp"

namespace quev::app {

std::string peerProfile(std::string_view profile) {
  return std::string(profile == kStudio ? kTeach : kStudio);
}

Halves splitArea(const ui::WindowRect& a) {
  const int half = a.W / 2;
  return {{a.X, a.Y, half, a.H}, {a.X + half, a.Y, a.W - half, a.H}};
}

void tileWindows(const PeerSystem& sys, ui::XWindowID own, ui::XWindowID peer) {
  auto area = sys.workAreaOf(own);
  if (!area) return;
  Halves h = splitArea(*area);
  sys.place(own, h.own);
  sys.place(peer, h.peer);
}

void tileWithPeer(const PeerSystem& sys, ui::XWindowID own, pid_t peer) {
  if (own == 0) return;
  const int64_t deadline = sys.uptimeMS() + kPeerWaitMS;
  while (sys.uptimeMS() < deadline) {
    if (auto w = sys.windowOfProcess(peer)) {
      tileWindows(sys, own, *w);
      return;
    }
    sys.sleep(kPeerLookEvery);
  }
}

std::vector<std::string> peerArguments(const peerOptions& o) {
  std::vector<std::string> out;
  auto pair = [&out](const char* name, const std::string& v) {
    if (v.empty()) return;
    out.emplace_back(name);
    out.push_back(v);
  };
  pair("-ref", o.ref);
  pair("-config", o.config);
  pair("-lang", o.lang);
  pair("-theme", o.theme);
  if (o.fontSize > 0) pair("-fontsize", common::FormatReal(o.fontSize));
  pair("-link", o.link);
  return out;
}

common::Status spawnPeer(const PeerSystem& sys, std::string_view profile, ui::XWindowID own,
                         const std::vector<std::string>& forwarded) {
  auto exe = sys.programPath();
  if (!exe) return common::Fail(exe.error());
  std::vector<std::string> argv = {*exe, "-profile", std::string(profile), "-split-peer"};
  argv.insert(argv.end(), forwarded.begin(), forwarded.end());
  auto pid = sys.spawn(argv);
  if (!pid) return common::Fail(common::Wrapf(pid.error(), "starting {}: {}", *exe, pid.error()));
  // The exit is collected by the spawner; the tiler needs nothing of the application.
  sys.background([&sys, own, peer = *pid] { tileWithPeer(sys, own, peer); });
  return {};
}

std::string splitWithPeerHint(const PeerSystem& sys, bool selftest, std::string_view ownProfile,
                              ui::XWindowID own, const std::vector<std::string>& forwarded) {
  if (selftest) return T("profile.split.selftest");
  std::string peer = peerProfile(ownProfile);
  if (auto st = spawnPeer(sys, peer, own, forwarded); !st) return T("profile.split.failed", "msg", st.error().Message());
  return T("profile.split.started", "profile", T(peer == kTeach ? "profile.teach" : "profile.studio"));
}

}  // namespace quev::app
