// The job runner in both modes: waiting requests, failures, busy keys and the full queue.
#include "app/jobs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "app/shell_texts.hpp"
#include "app/text.hpp"

namespace quev::app {
namespace {

using namespace std::chrono_literals;

// Polls until want timings arrived (the threaded runner finishes in the background).
std::vector<JobTiming> PollFor(Jobs& jobs, size_t want) {
  std::vector<JobTiming> all;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (all.size() < want && std::chrono::steady_clock::now() < deadline) {
    for (auto& t : jobs.Poll()) all.push_back(std::move(t));
    if (all.size() < want) std::this_thread::sleep_for(1ms);
  }
  return all;
}

class JobsTest : public ::testing::TestWithParam<Jobs::Mode> {
 protected:
  bool threaded() const { return GetParam() == Jobs::Mode::Threaded; }
};

TEST_P(JobsTest, LastWaitingRequestRunsAfterTheApplyStep) {
  Jobs jobs({}, GetParam());
  std::vector<std::string> log;  // touched by one thread at a time: workers of one key never overlap
  std::promise<void> release;
  auto gate = release.get_future().share();
  jobs.Run("x", [&, gate]() -> ApplyStep {
    if (threaded()) gate.wait();
    log.push_back("a");
    return [&] { log.push_back("a-apply"); };
  });
  jobs.Run("x", [&]() -> ApplyStep { log.push_back("b"); return {}; });
  jobs.Run("x", [&]() -> ApplyStep {
    log.push_back("c");
    return [&] { log.push_back("c-apply"); };
  });
  EXPECT_TRUE(jobs.Busy("x"));
  release.set_value();
  auto timings = PollFor(jobs, 2);
  ASSERT_EQ(timings.size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a-apply", "c", "c-apply"}));
  EXPECT_FALSE(jobs.Busy("x"));
  EXPECT_FALSE(jobs.AnyBusy());
}

TEST_P(JobsTest, WorkWithoutApplyStepStillReportsAndFreesItsKey) {
  Jobs jobs({}, GetParam());
  jobs.Run("quiet", [] { return ApplyStep{}; });
  auto timings = PollFor(jobs, 1);
  ASSERT_EQ(timings.size(), 1u);
  EXPECT_EQ(timings[0].Key, "quiet");
  EXPECT_GE(timings[0].Ms, 0);
  EXPECT_FALSE(jobs.Busy("quiet"));
}

TEST_P(JobsTest, FailuresReachTheHandlerWithTheKeyInFront) {
  ResetTexts();
  MergeShellTexts();
  std::string hint;
  Jobs jobs([&](const common::Error& e) { hint = T("common.error", "msg", e.Message()); }, GetParam());
  struct Case {
    std::string key;
    std::function<void()> fail;
    std::string want;
  } cases[] = {
      {"defect", [] { throw std::out_of_range("idx"); }, "错误：defect: idx"},
      {"golden", [] { throw 42; }, "错误：golden: unknown failure"},
  };
  for (const auto& c : cases) {
    jobs.Run(c.key, [&]() -> ApplyStep {
      c.fail();
      return [&] { hint = "applied"; };
    });
    EXPECT_EQ(PollFor(jobs, 1).size(), 1u);
    EXPECT_EQ(hint, c.want);
    EXPECT_FALSE(jobs.Busy(c.key));
  }
  ResetTexts();
}

TEST_P(JobsTest, KeyIsBusyInsideItsOwnApplyStep) {
  Jobs jobs({}, GetParam());
  bool busyInside = false;
  int runs = 0;
  jobs.Run("k", [&]() -> ApplyStep {
    return [&] {
      busyInside = jobs.Busy("k");
      // From inside the apply step a new request waits and starts right after it.
      jobs.Run("k", [&]() -> ApplyStep { return [&] { ++runs; }; });
    };
  });
  auto timings = PollFor(jobs, 2);
  EXPECT_EQ(timings.size(), 2u);
  EXPECT_TRUE(busyInside);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(jobs.Busy("k"));
}

INSTANTIATE_TEST_SUITE_P(Modes, JobsTest, ::testing::Values(Jobs::Mode::Threaded, Jobs::Mode::Synchronous),
                         [](const auto& info) { return info.param == Jobs::Mode::Threaded ? "threaded" : "synchronous"; });

TEST(JobsThreaded, AppliesInFinishingOrder) {
  Jobs jobs;
  std::promise<void> release;
  auto gate = release.get_future().share();
  std::vector<std::string> order;
  jobs.Run("slow", [&, gate]() -> ApplyStep {
    gate.wait();
    return [&] { order.push_back("slow"); };
  });
  jobs.Run("fast", [&]() -> ApplyStep { return [&] { order.push_back("fast"); }; });
  ASSERT_EQ(PollFor(jobs, 1).size(), 1u);
  release.set_value();
  ASSERT_EQ(PollFor(jobs, 1).size(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST(JobsThreaded, FinishedJobsBeyondTheQueueWaitForPoll) {
  Jobs jobs;
  constexpr int kJobs = static_cast<int>(kJobQueueCapacity) + 1;
  std::atomic<int> done{0};
  int applied = 0;
  for (int i = 0; i < kJobs; ++i) {
    jobs.Run(std::string("k").append(std::to_string(i)), [&]() -> ApplyStep {
      ++done;
      return [&] { ++applied; };
    });
  }
  while (done < kJobs) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);  // the last worker now waits for room
  EXPECT_TRUE(jobs.AnyBusy());
  EXPECT_EQ(PollFor(jobs, kJobs).size(), static_cast<size_t>(kJobs));
  EXPECT_EQ(applied, kJobs);
  EXPECT_FALSE(jobs.AnyBusy());
}

TEST(JobsThreaded, DestroyingTheRunnerReleasesWaitingWorkers) {
  std::atomic<int> done{0};
  {
    Jobs jobs;
    for (int i = 0; i < static_cast<int>(kJobQueueCapacity) + 3; ++i)
      jobs.Run(std::string("k").append(std::to_string(i)), [&] { ++done; return ApplyStep{}; });
    while (done < static_cast<int>(kJobQueueCapacity) + 3) std::this_thread::sleep_for(1ms);
  }  // must not hang on the workers that wait for room
  SUCCEED();
}

// What a job captured (a scene, a buffer) is freed before ~Jobs returns, never afterwards on a
// worker while the application is torn down: the closure itself, and the apply step of a
// result nobody polled.
TEST(JobsThreaded, CapturesAreFreedBeforeTheRunnerEnds) {
  for (bool inApplyStep : {false, true}) {
    SCOPED_TRACE(inApplyStep ? "apply step" : "closure");
    std::atomic<bool> freed{false}, finished{false};
    {
      Jobs jobs;
      // Freeing takes a while, as a large scene does.
      std::shared_ptr<int> held(new int(0), [&](int* p) {
        std::this_thread::sleep_for(200ms);
        delete p;
        freed = true;
      });
      if (inApplyStep) {
        jobs.Run("k", [held = std::move(held), &finished]() mutable {
          ApplyStep apply = [kept = std::move(held)] {};
          finished = true;
          return apply;
        });
      } else {
        jobs.Run("k", [held = std::move(held), &finished] {
          finished = true;
          return ApplyStep{};
        });
      }
      while (!finished) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(freed);
  }
}

}  // namespace
}  // namespace quev::app
