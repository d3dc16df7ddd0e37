// Row-parallel helper.
#include "common/parallel.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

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
  int64_t workers = std::clamp<int64_t>(Workers(), 1, rows);
  int64_t chunk = (rows + workers - 1) / workers;
  if (workers == 1 || chunk >= rows) {
    fn(0, rows);
    return;
  }
  std::vector<std::thread> threads;
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  threads.reserve(static_cast<size_t>(workers));
  // The calling thread takes the first range itself.
  for (int64_t begin = chunk; begin < rows; begin += chunk) {
    int64_t end = std::min(rows, begin + chunk);
    threads.emplace_back([&, begin, end] {
      try {
        fn(begin, end);
      } catch (...) {
        if (!failed.exchange(true)) failure = std::current_exception();
      }
    });
  }
  try {
    fn(0, std::min(rows, chunk));
  } catch (...) {
    if (!failed.exchange(true)) failure = std::current_exception();
  }
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

ScopedWorkers::ScopedWorkers(int n) : previous_(g_override.exchange(n)) {}
ScopedWorkers::~ScopedWorkers() { g_override.store(previous_); }

}  // namespace quev::common
