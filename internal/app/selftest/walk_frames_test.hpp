// The headless frames a test walk draws on, and the loop that runs the driver to its end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"

namespace quev::app::selftest {

// The App's frames, titled for the profile, with a small grey back buffer for the screenshots.
inline std::unique_ptr<headlessFrames> WalkFrames(App& a, const std::string& profile) {
  auto frames = std::make_unique<headlessFrames>(a);
  frames->Window().title = WindowTitle(profile);
  frames->Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 90)};
  return frames;
}

// Frames until the App's walk finished; a walk that never ends fails the test.
inline void RunWalk(App& a, headlessFrames& frames) {
  for (int i = 0; i < 20000 && !a.selftest->finished; ++i) {
    frames.Frame();
    a.selftest->AfterRender();
  }
  ASSERT_TRUE(a.selftest->finished);
}

}  // namespace quev::app::selftest
