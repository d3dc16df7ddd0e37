// A group of threads that Wait joins, so none outlives its owner.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quev::link {

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup() { Wait(); }

  // Runs f on a thread of its own; threads that ended are joined on the way.
  template <class F>
  void Go(F f) {
    std::vector<std::thread> ended;
    {
      std::lock_guard lock(mu_);
      ended.swap(ended_);
      uint64_t id = next_++;
      running_.emplace(id, std::thread([this, id, f = std::move(f)]() mutable {
                         f();
                         std::lock_guard lock(mu_);
                         auto it = running_.find(id);
                         ended_.push_back(std::move(it->second));
                         running_.erase(it);
                         cv_.notify_all();
                       }));
    }
    for (auto& t : ended) t.join();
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
