// The live step: the teach program follows a running studio, and what it received is the render
// of the studio's published description.
#pragma once

#include <chrono>

#include "app/selftest.hpp"

namespace quev::app::selftest {

// How long the enter action waits for the studio's scene.
inline constexpr std::chrono::milliseconds kLiveWait{20'000};
inline constexpr std::chrono::milliseconds kLiveTickPause{20};

// The step for the driver s, waiting at most wait for the studio (tests give a shorter one).
selftestStep liveSelftestStep(Selftest& s, std::chrono::milliseconds wait = kLiveWait);

}  // namespace quev::app::selftest
