// Row-parallel work: contiguous row ranges spread over a worker pool, the caller waits for all.
#pragma once

#include <algorithm>
#include <atomic>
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

// Runs fn(begin, end) over consecutive batches of `batch` rows covering 0..rows-1, each batch
// on exactly one worker, claimed as workers come free: a worker that is held up delays only its
// own batch. Workers must write disjoint outputs, so the result does not depend on which worker
// takes which batch.
template <class F>
void ParallelBatches(int64_t rows, int64_t batch, const F& fn) {
  if (rows <= 0) return;
  batch = std::max<int64_t>(1, batch);
  const int64_t batches = (rows + batch - 1) / batch;
  const int64_t workers = std::clamp<int64_t>(Workers(), 1, batches);
  if (workers == 1) {
    fn(0, rows);
    return;
  }
  std::atomic<int64_t> next{0};
  ParallelRows(workers, [&](int64_t, int64_t) {
    for (int64_t b = next.fetch_add(1); b < batches; b = next.fetch_add(1)) fn(b * batch, std::min(rows, (b + 1) * batch));
  });
}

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
