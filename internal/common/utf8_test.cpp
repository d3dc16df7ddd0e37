#include "common/utf8.hpp"

#include <gtest/gtest.h>

namespace quev::common {
namespace {

TEST(Text, TrimAndFold) {
  EXPECT_EQ(Trim("  admin \t\n"), "admin");
  EXPECT_EQ(Trim("\u3000名字\u00a0"), "名字");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(EqualFold("Admin", "aDMIN"));
  EXPECT_FALSE(EqualFold("admin", "admins"));
  EXPECT_EQ(ToLower("RED Green"), "red green");
}

TEST(Text, Utf8Validity) {
  EXPECT_TRUE(ValidUtf8("材质"));
  EXPECT_FALSE(ValidUtf8("\xc0\x80"));  // overlong
  EXPECT_FALSE(ValidUtf8("\xed\xa0\x80"));  // surrogate
  EXPECT_FALSE(ValidUtf8("\xe4\xb8"));  // truncated
}

}  // namespace
}  // namespace quev::common
