// A group of threads that Wait joins, so none outlives its owner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/error.hpp"

namespace quev::link {

namespace detail {
// When set and it returns true, the next thread start fails as if the system had refused it;
// tests use it to exercise that path.
inline std::atomic<bool (*)()> refuseThreadStart{nullptr};
}  // namespace detail

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup() { Wait(); }

  // Runs f on a thread of its own; threads that ended are joined on the way. A thread that
  // cannot be started is an error and f never runs.
  template <class F>
  common::Status Go(F f) {
    std::vector<std::thread> ended;
    std::optional<std::string> failed;
    {
      std::lock_guard lock(mu_);
      ended.swap(ended_);
      const uint64_t id = next_++;
      try {
        // The entry exists before the thread, so a failed start leaves no joinable thread behind
        // and the thread always finds its entry (it waits for mu_ first).
        auto it = running_.emplace(id, std::thread()).first;
        try {
          if (auto refuse = detail::refuseThreadStart.load(); refuse != nullptr && refuse()) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
          }
          it->second = std::thread([this, id, f = std::move(f)]() mutable {
            f();
            std::lock_guard lock(mu_);
            auto self = running_.find(id);
            ended_.push_back(std::move(self->second));
            running_.erase(self);
            cv_.notify_all();
          });
        } catch (...) {
          running_.erase(it);
          throw;
        }
      } catch (const std::exception& e) {
        failed = e.what();
      }
    }
    for (auto& t : ended) t.join();
    if (failed) return common::Fail(common::Errorf("link: cannot start a thread: {}", *failed));
    return {};
  }

  // Waits until every thread has ended and joins them; not to be called from one of them.
  void Wait() {
    std::vector<std::thread> ended;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return running_.empty(); });
      ended.swap(ended_);
    }
    for (auto& t : ended) t.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<uint64_t, std::thread> running_;
  std::vector<std::thread> ended_;
  uint64_t next_ = 0;
};

}  // namespace quev::link
