// Jobs run side by side, one thread each, falling back to the calling thread.
#pragma once

#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace quev::camera::detail {

using ThreadStart = std::function<std::thread(const std::function<void()>&)>;

// Runs every job: each on a thread of its own while threads can be started, the rest (and the
// first, which the calling thread takes) here. A thread that cannot be started is no failure.
inline void RunSideBySide(std::vector<std::function<void()>>& jobs,
                          const ThreadStart& start = [](const std::function<void()>& f) { return std::thread(f); }) {
  std::vector<std::thread> threads;
  threads.reserve(jobs.size());
  size_t started = 1;
  try {
    for (; started < jobs.size(); ++started) threads.push_back(start(jobs[started]));
  } catch (const std::system_error&) {
  }
  if (!jobs.empty()) jobs[0]();
  for (size_t i = started; i < jobs.size(); ++i) jobs[i]();
  for (auto& t : threads) t.join();
}

}  // namespace quev::camera::detail
