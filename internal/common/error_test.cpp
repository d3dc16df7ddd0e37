#include "common/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace quev::common {
namespace {

constexpr Sentinel kNotSet{"not set"};

TEST(Error, WrapKeepsCauseReachableBySentinel) {
  Error base(kNotSet);
  Error wrapped = Wrapf(base, "host FM1: {}", base);
  Error outer = Wrapf(wrapped, "camera: {}", wrapped);
  EXPECT_EQ(outer.Message(), "camera: host FM1: not set");
  EXPECT_TRUE(outer.Is(kNotSet));
  EXPECT_FALSE(outer.Is(ErrNotExist));
  ASSERT_NE(outer.Cause(), nullptr);
  EXPECT_EQ(outer.Cause()->Message(), "host FM1: not set");
  // Equal text is not the same identity.
  EXPECT_FALSE(Error("not set").Is(kNotSet));
}

TEST(Error, SystemErrorIsLowerCaseAndMarksMissingFiles) {
  Error e = SystemError("open", "/x", ENOENT);
  EXPECT_EQ(e.Message(), "open /x: no such file or directory");
  EXPECT_TRUE(e.Is(ErrNotExist));
  EXPECT_FALSE(SystemError("open", "/x", EACCES).Is(ErrNotExist));
}

}  // namespace
}  // namespace quev::common
