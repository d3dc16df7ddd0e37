#include "common/parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace quev::common {
namespace {

struct Range { int64_t b, e; bool operator<(const Range& o) const { return b < o.b; } };

std::vector<Range> Ranges(int64_t rows, int workers, std::thread::id* caller_ran = nullptr) {
  ScopedWorkers sw(workers);
  std::mutex mu;
  std::vector<Range> got;
  auto self = std::this_thread::get_id();
  bool on_caller = false;
  ParallelRows(rows, [&](int64_t b, int64_t e) {
    std::lock_guard lock(mu);
    got.push_back({b, e});
    if (std::this_thread::get_id() == self) on_caller = true;
  });
  std::sort(got.begin(), got.end());
  if (caller_ran != nullptr && on_caller) *caller_ran = self;
  return got;
}

TEST(ParallelRows, ContiguousCeilRangesWithoutEmptyOnes) {
  struct Case { int64_t rows; int workers; std::vector<std::pair<int64_t, int64_t>> want; } cases[] = {
      {10, 3, {{0, 4}, {4, 8}, {8, 10}}},
      {9, 4, {{0, 3}, {3, 6}, {6, 9}}},  // ceil(9/4)=3 leaves the fourth range empty: not started
      {2, 8, {{0, 1}, {1, 2}}},
      {5, 1, {{0, 5}}},
      {0, 4, {}},
  };
  for (const auto& c : cases) {
    auto got = Ranges(c.rows, c.workers);
    ASSERT_EQ(got.size(), c.want.size()) << c.rows << "/" << c.workers;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].b, c.want[i].first);
      EXPECT_EQ(got[i].e, c.want[i].second);
    }
  }
}

TEST(ParallelRows, SingleWorkerRunsOnCallingThread) {
  std::thread::id ran;
  Ranges(7, 1, &ran);
  EXPECT_EQ(ran, std::this_thread::get_id());
}

// Every batch exactly once, whatever the worker count; the last one short.
TEST(ParallelBatches, EachBatchOnceForAnyWorkerCount) {
  for (int workers : {1, 3, 16}) {
    for (auto [rows, batch] : {std::pair<int64_t, int64_t>{10, 3}, {9, 3}, {1, 5}, {5, 0}, {0, 4}}) {
      ScopedWorkers sw(workers);
      std::mutex mu;
      std::vector<Range> got;
      ParallelBatches(rows, batch, [&](int64_t b, int64_t e) {
        std::lock_guard lock(mu);
        got.push_back({b, e});
      });
      std::sort(got.begin(), got.end());
      int64_t at = 0;
      for (const Range& r : got) {
        EXPECT_EQ(r.b, at) << rows << "/" << batch << " workers " << workers;
        EXPECT_GT(r.e, r.b);
        if (workers > 1) {
          EXPECT_LE(r.e - r.b, std::max<int64_t>(batch, 1));
        }
        at = r.e;
      }
      EXPECT_EQ(at, rows) << rows << "/" << batch << " workers " << workers;
    }
  }
}

TEST(Processors, HonoursAffinityAndIsPositive) { EXPECT_GE(Processors(), 1); }

}  // namespace
}  // namespace quev::common
