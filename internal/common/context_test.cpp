// Cancellation contexts: which end they report and how waits on them return.
#include "common/context.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace quev::common {
namespace {

using namespace std::chrono_literals;

TEST(Context, EndsAndWaits) {
  std::stop_source stopped;
  stopped.request_stop();
  struct Case {
    std::string name;
    Context ctx;
    const Sentinel* err;  // null: still running
  };
  std::vector<Case> cases = {
      {"background", Context::Background(), nullptr},
      {"future deadline", Context::WithTimeout(1h), nullptr},
      {"past deadline", Context::WithTimeout(-1ms), &ErrDeadlineExceeded},
      {"stopped", Context{std::nullopt, stopped.get_token()}, &ErrCanceled},
      {"stopped before its deadline", Context::WithTimeout(1h, stopped.get_token()), &ErrCanceled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto st = c.ctx.Err();
    EXPECT_EQ(!st, c.err != nullptr);
    if (!st) {
      EXPECT_TRUE(st.error().Is(*c.err));
    }
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    bool ready = c.err == nullptr;  // a running context returns at once when pred holds
    EXPECT_EQ(c.ctx.Wait(cv, lock, [&] { return ready; }), ready);
  }
}

TEST(Context, StopWakesAWaiter) {
  std::stop_source src;
  Context ctx = Context::WithTimeout(1h, src.get_token());
  std::mutex mu;
  std::condition_variable_any cv;
  std::thread t([&] { src.request_stop(); });
  std::unique_lock lock(mu);
  EXPECT_FALSE(ctx.Wait(cv, lock, [] { return false; }));
  EXPECT_TRUE(ctx.Err().error().Is(ErrCanceled));
  lock.unlock();
  t.join();
}

}  // namespace
}  // namespace quev::common
