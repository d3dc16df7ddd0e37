#include "camera/side_by_side.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace quev::camera::detail {
namespace {

// When threads cannot be started (std::system_error, as on a process limit), every job still
// runs, on the calling thread, instead of the program ending in std::terminate.
TEST(RunSideBySide, RunsEveryJobWhenThreadsFailToStart) {
  for (int allowed : {0, 2, 10}) {
    std::atomic<int> ran{0};
    std::vector<std::function<void()>> jobs(6, [&ran] { ++ran; });
    int started = 0;
    RunSideBySide(jobs, [&](const std::function<void()>& f) {
      if (started == allowed) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return std::thread(f);
    });
    EXPECT_EQ(ran.load(), 6) << allowed;
    EXPECT_EQ(started, std::min(allowed, 5)) << allowed;
  }
}

}  // namespace
}  // namespace quev::camera::detail
