// A persistent set of worker threads that runs the ranges of row-parallel operations.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quev::common {

// Threads are started once, in the constructor, and wait for work until the pool is destroyed.
// Run splits its rows exactly as ParallelRows documents; the calling thread takes ranges too, so
// a pool whose threads could not be started still finishes every call on the calling thread.
// Several threads may call Run at once. A call made from inside a range (on a pool thread or on
// a caller busy with its own ranges) runs its ranges inline, in order, so nesting never waits on
// a thread that is itself waiting.
class WorkerPool {
 public:
  // Starts threads by calling start(body) until `threads` are running or start throws
  // std::system_error; the default start makes a std::thread.
  using Starter = std::function<std::thread(std::function<void()>)>;
  explicit WorkerPool(int threads, const Starter& start = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads that did start.
  int Threads() const { return static_cast<int>(threads_.size()); }

  // Runs fn(begin, end) over ceil(rows/workers)-sized ranges of 0..rows-1 and returns once all
  // are done; the first exception a range throws is rethrown after the others finished.
  void Run(int64_t rows, int workers, const std::function<void(int64_t, int64_t)>& fn);

 private:
  struct Job;
  void Loop();
  // Runs claimed range `index` of job; records a failure instead of letting it escape.
  static void RunRange(Job& job, int64_t index);

  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Job*> queue_;  // jobs with ranges nobody has claimed yet
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quev::common
