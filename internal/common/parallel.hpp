// Row-parallel work: contiguous row ranges spread over a worker pool, the caller waits for all.
#pragma once

#include <cstdint>
#include <functional>

namespace quev::common {

// Processors available to this process (its affinity mask), at least 1.
int Processors();

// Workers an operation uses: the override when one is set, else Processors().
int Workers();

// Splits rows 0..rows-1 into ceil(rows/workers)-sized ranges and runs fn(begin, end) on each,
// on the threads of one persistent pool and the calling thread; with a single range the
// calling thread does the work. Workers must write disjoint outputs. Returns after every range
// is done and rethrows the first exception a range threw. A call from inside a range runs its
// ranges inline, one after the other.
void ParallelRows(int64_t rows, const std::function<void(int64_t begin, int64_t end)>& fn);

// For tests: forces the worker count while it lives (0 restores the default).
class ScopedWorkers {
 public:
  explicit ScopedWorkers(int n);
  ~ScopedWorkers();
  ScopedWorkers(const ScopedWorkers&) = delete;
  ScopedWorkers& operator=(const ScopedWorkers&) = delete;

 private:
  int previous_;
};

}  // namespace quev::common
