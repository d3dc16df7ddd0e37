// Row-parallel helper.
#include "common/parallel.hpp"

#include "common/worker_pool.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace quev::common {
namespace {
std::atomic<int> g_override{0};
}

int Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

int Workers() {
  int o = g_override.load(std::memory_order_relaxed);
  return o > 0 ? o : Processors();
}

void ParallelRows(int64_t rows, const std::function<void(int64_t, int64_t)>& fn) {
  if (rows <= 0) return;
  const int workers = Workers();
  if (workers == 1 || rows == 1) {
    fn(0, rows);
    return;
  }
  // Made on first use and never destroyed, so a call from a static destructor still works.
  static WorkerPool* const pool = new WorkerPool(Processors() - 1);
  pool->Run(rows, workers, fn);
}

ScopedWorkers::ScopedWorkers(int n) : previous_(g_override.exchange(n)) {}
ScopedWorkers::~ScopedWorkers() { g_override.store(previous_); }

}  // namespace quev::common
