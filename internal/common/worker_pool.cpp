// Persistent worker threads for row-parallel operations.
#include "common/worker_pool.hpp"

#include <algorithm>
#include <exception>
#include <system_error>

namespace quev::common {
namespace {
// Set while this thread runs a range; a call made then runs inline.
thread_local bool t_inRange = false;

struct RangeScope {
  bool previous = t_inRange;
  RangeScope() { t_inRange = true; }
  ~RangeScope() { t_inRange = previous; }
};
}  // namespace

struct WorkerPool::Job {
  Job(const std::function<void(int64_t, int64_t)>* f, int64_t r, int64_t c, int64_t n) : fn(f), rows(r), chunk(c), ranges(n) {}
  const std::function<void(int64_t, int64_t)>* fn;
  int64_t rows, chunk, ranges;
  int64_t claimed = 0;  // ranges handed out, under the pool's mutex
  int64_t finished = 0;  // under done_mu
  std::mutex done_mu;
  std::condition_variable done_cv;
  std::exception_ptr failure;
};

WorkerPool::WorkerPool(int threads, const Starter& start) {
  threads_.reserve(static_cast<size_t>(std::max(threads, 0)));
  for (int i = 0; i < threads; ++i) {
    try {
      threads_.push_back(start ? start([this] { Loop(); }) : std::thread([this] { Loop(); }));
    } catch (const std::system_error&) {
      break;  // the threads that did start (maybe none) and the callers carry the work
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::RunRange(Job& job, int64_t index) {
  const int64_t begin = index * job.chunk, end = std::min(job.rows, begin + job.chunk);
  std::exception_ptr failure;
  {
    RangeScope scope;
    try {
      (*job.fn)(begin, end);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  std::lock_guard lock(job.done_mu);
  if (failure && !job.failure) job.failure = failure;
  if (++job.finished == job.ranges) job.done_cv.notify_all();
}

void WorkerPool::Loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    Job* job = queue_.front();
    const int64_t index = job->claimed++;
    if (job->claimed == job->ranges) queue_.pop_front();
    lock.unlock();
    RunRange(*job, index);
    lock.lock();
  }
}

void WorkerPool::Run(int64_t rows, int workers, const std::function<void(int64_t, int64_t)>& fn) {
  if (rows <= 0) return;
  const int64_t n = std::clamp<int64_t>(workers, 1, rows);
  const int64_t chunk = (rows + n - 1) / n;
  const int64_t ranges = (rows + chunk - 1) / chunk;
  if (ranges == 1 || t_inRange || threads_.empty()) {
    // Same ranges, in order, on this thread.
    RangeScope scope;
    for (int64_t b = 0; b < rows; b += chunk) fn(b, std::min(rows, b + chunk));
    return;
  }
  Job job(&fn, rows, chunk, ranges);
  {
    std::lock_guard lock(mu_);
    job.claimed = 1;  // the caller takes the first range itself
    queue_.push_back(&job);
  }
  const auto helpers = std::min<int64_t>(ranges - 1, Threads());
  if (helpers >= Threads()) {
    wake_.notify_all();
  } else {
    for (int64_t i = 0; i < helpers; ++i) wake_.notify_one();
  }
  RunRange(job, 0);
  // Then whatever no thread has claimed yet.
  for (;;) {
    int64_t index;
    {
      std::lock_guard lock(mu_);
      if (job.claimed == job.ranges) break;
      index = job.claimed++;
      if (job.claimed == job.ranges) queue_.erase(std::find(queue_.begin(), queue_.end(), &job));
    }
    RunRange(job, index);
  }
  std::unique_lock lock(job.done_mu);
  job.done_cv.wait(lock, [&] { return job.finished == job.ranges; });
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace quev::common
