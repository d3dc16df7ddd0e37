// Closing the program: the window leaves the screen before the running jobs end.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app.hpp"
#include "ui/glfw_backend.hpp"
#include "ui/testhelper/test_display.hpp"
#include "ui/x11_windows.hpp"

namespace quev::app {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for the own window to be on the screen (shown) or off it; false only at the deadline.
bool OwnWindowBecomes(bool shown) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (ui::windowOfProcess(::getpid()).has_value() != shown) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(AppClose, TheWindowLeavesTheScreenBeforeTheJobsEnd) {
  auto display = ui::testing::TestDisplay::Get();
  ASSERT_TRUE(display) << display.error().Message();
  auto a = std::make_unique<App>(std::nullopt, "", "light", Profile(kTeach));
  auto w = ui::GlfwBackend::Create({640, 480, "closing", true});
  ASSERT_TRUE(w) << w.error().Message();
  a->attachWindow(std::move(*w));
  ASSERT_TRUE(OwnWindowBecomes(true));

  // A long job (a save, say) that ends only once the window is gone.
  std::atomic<bool> goneWhileRunning{false}, ended{false};
  std::atomic<int64_t> goneAt{0};
  a->Jobs.Run("save", [&] {
    goneWhileRunning = OwnWindowBecomes(false);
    goneAt = Clock::now().time_since_epoch().count();
    ended = true;
    return ApplyStep{};
  });
  const auto closed = Clock::now();
  a.reset();
  EXPECT_TRUE(goneWhileRunning) << "the window stayed while the job ran";
  EXPECT_TRUE(ended) << "closing waits for the job";
  const double ms =
      std::chrono::duration<double, std::milli>(Clock::duration(goneAt.load()) - closed.time_since_epoch()).count();
  std::printf("window off the screen %.1f ms after the close\n", ms);
}

}  // namespace
}  // namespace quev::app
