// The side-by-side peer's real system: own executable, detached start, X11 windows, the clock.
#include <chrono>
#include <thread>

#include "app/split.hpp"
#include "common/process.hpp"
#include "config/config.hpp"

namespace quev::app {

int64_t uptimeMS() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const PeerSystem& peerSystem() {
  // Never destroyed: a tiler may still be waiting while the program exits.
  static const PeerSystem* sys = new PeerSystem{
      .programPath = []() -> common::Result<std::string> {
        std::string p = config::ProgramPath();
        if (p.empty()) return common::Fail(common::Error("cannot read /proc/self/exe"));
        return p;
      },
      .spawn = [](const std::vector<std::string>& argv) { return common::SpawnDetached(argv); },
      .background = [](std::function<void()> task) { std::thread(std::move(task)).detach(); },
      .windowOfProcess = [](pid_t pid) { return ui::windowOfProcess(pid); },
      .workAreaOf = [](ui::XWindowID w) { return ui::screenWorkArea(w); },
      .place = [](ui::XWindowID w, const ui::WindowRect& r) { ui::moveResizeWindow(w, r); },
      .uptimeMS = [] { return uptimeMS(); },
      .sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
  };
  return *sys;
}

}  // namespace quev::app
