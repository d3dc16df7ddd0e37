#include "common/context.hpp"

#include <gtest/gtest.h>

namespace quev::common {
namespace {

using namespace std::chrono_literals;

TEST(Context, EndsByStopOrDeadline) {
  std::stop_source stop;
  const auto now = Context::Clock::now();
  struct Case {
    const char* name;
    Context ctx;
    const Sentinel* want;  // nullptr: still running
  } cases[] = {
      {"background", Context(), nullptr},
      {"future deadline", Context(now + 1h, stop.get_token()), nullptr},
      {"past deadline", Context(now - 1ms, {}), &ErrDeadlineExceeded},
      {"earlier deadline kept", Context(now - 1ms, {}).WithDeadline(now + 1h), &ErrDeadlineExceeded},
      {"later deadline narrowed", Context(now + 1h, {}).WithDeadline(now - 1ms), &ErrDeadlineExceeded},
  };
  for (const auto& c : cases) {
    auto err = c.ctx.Err();
    if (c.want == nullptr) {
      EXPECT_TRUE(err.has_value()) << c.name;
      EXPECT_FALSE(c.ctx.Done()) << c.name;
    } else {
      ASSERT_FALSE(err.has_value()) << c.name;
      EXPECT_TRUE(err.error().Is(*c.want)) << c.name;
      EXPECT_TRUE(c.ctx.Done()) << c.name;
    }
  }
  // A stop reaches copies made before it, and wins over a deadline.
  const Context copy = Context(now - 1ms, stop.get_token()).WithDeadline(now + 1h);
  stop.request_stop();
  ASSERT_FALSE(copy.Err().has_value());
  EXPECT_TRUE(copy.Err().error().Is(ErrCanceled));
  EXPECT_EQ(copy.Err().error().Message(), "context canceled");
}

}  // namespace
}  // namespace quev::common
