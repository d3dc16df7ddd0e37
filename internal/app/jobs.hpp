// Keyed background jobs: work runs on a worker thread, its apply step on the UI thread at Poll.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace quev::app {

// Runs on the UI thread when the job's result is polled.
using ApplyStep = std::function<void()>;
// Runs on a worker; returns the apply step or none.
using Work = std::function<ApplyStep()>;

struct JobTiming {
  std::string Key;
  double Ms = 0;
};

// Finished jobs waiting for Poll; a worker that finds the queue full waits.
inline constexpr size_t kJobQueueCapacity = 64;

class Jobs {
 public:
  enum class Mode {
    Threaded,
    // For tests: Run executes the work inline on the calling thread; apply steps still wait
    // for Poll, and a waiting request starts (inline) when Poll frees its key.
    Synchronous,
  };

  explicit Jobs(std::function<void(const common::Error&)> onError = {}, Mode mode = Mode::Threaded);
  // Waits for the running workers; results not yet polled are dropped unapplied.
  ~Jobs();
  Jobs(const Jobs&) = delete;
  Jobs& operator=(const Jobs&) = delete;

  // Starts the job, or makes it the key's one waiting request while a job of the key runs.
  void Run(const std::string& key, Work work);
  // UI thread: applies the finished jobs in finishing order and returns their timings. Never waits.
  std::vector<JobTiming> Poll();
  // A job of the key runs (its apply step not yet finished).
  bool Busy(std::string_view key) const;
  bool AnyBusy() const;

 private:
  struct Result {
    std::string key;
    ApplyStep apply;
    double ms = 0;
  };
  struct Shared {
    std::mutex mu;
    std::condition_variable room;  // the queue has room, or the runner closes
    std::condition_variable idle;  // a worker ended
    std::deque<Result> results;
    bool closed = false;
    int workers = 0;
  };

  void Start(const std::string& key, Work work);
  static void Exec(const std::shared_ptr<Shared>& shared, const std::string& key, const Work& work,
                   const std::function<void(const common::Error&)>& onError, bool mayWait);

  std::function<void(const common::Error&)> onError_;
  Mode mode_;
  std::shared_ptr<Shared> shared_;
  mutable std::mutex mu_;  // guards running_ and pending_
  std::map<std::string, bool, std::less<>> running_;
  std::map<std::string, Work, std::less<>> pending_;
};

}  // namespace quev::app
