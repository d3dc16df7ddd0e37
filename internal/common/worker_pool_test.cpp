#include "common/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace quev::common {
namespace {

// Fills out[i] = i * i for i in 0..n-1 through the pool and returns it.
std::vector<int64_t> Squares(WorkerPool& pool, int64_t n, int workers) {
  std::vector<int64_t> out(static_cast<size_t>(n), -1);
  pool.Run(n, workers, [&](int64_t b, int64_t e) {
    for (int64_t i = b; i < e; ++i) out[static_cast<size_t>(i)] = i * i;
  });
  return out;
}

std::vector<int64_t> Want(int64_t n) {
  std::vector<int64_t> w(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) w[static_cast<size_t>(i)] = i * i;
  return w;
}

TEST(WorkerPool, ThreadsThatCannotStartLeaveTheWorkToTheCaller) {
  struct Case { int started; } cases[] = {{0}, {1}, {3}};
  for (const auto& c : cases) {
    int calls = 0;
    WorkerPool pool(4, [&](std::function<void()> body) {
      if (calls++ >= c.started) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(body));
    });
    EXPECT_EQ(pool.Threads(), c.started);
    for (int workers : {1, 2, 5, 16}) EXPECT_EQ(Squares(pool, 1001, workers), Want(1001)) << c.started << "/" << workers;
  }
}

TEST(WorkerPool, NestedCallRunsInlineOnTheSameThread) {
  WorkerPool pool(3);
  std::atomic<int> foreign{0};
  std::vector<int64_t> out(64 * 64, -1);
  pool.Run(64, 8, [&](int64_t b, int64_t e) {
    for (int64_t y = b; y < e; ++y) {
      const auto self = std::this_thread::get_id();
      pool.Run(64, 8, [&](int64_t x0, int64_t x1) {
        if (std::this_thread::get_id() != self) ++foreign;
        for (int64_t x = x0; x < x1; ++x) out[static_cast<size_t>(y * 64 + x)] = y * 64 + x;
      });
    }
  });
  EXPECT_EQ(foreign.load(), 0);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<int64_t>(i));
}

TEST(WorkerPool, FirstExceptionComesBackAfterEveryRangeRan) {
  WorkerPool pool(3);
  std::atomic<int> ran{0};
  EXPECT_THROW(pool.Run(8, 8,
                        [&](int64_t b, int64_t) {
                          ++ran;
                          if (b == 5) throw std::runtime_error("range 5");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 8);
  EXPECT_EQ(Squares(pool, 100, 4), Want(100));  // the pool still works afterwards
}

TEST(WorkerPool, CallersOnSeveralThreadsShareThePool) {
  WorkerPool pool(2);
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 6; ++t) {
    callers.emplace_back([&, t] {
      for (int rep = 0; rep < 50; ++rep)
        if (Squares(pool, 97 + t, 3 + t) != Want(97 + t)) ++wrong;
    });
  }
  for (auto& c : callers) c.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace quev::common
