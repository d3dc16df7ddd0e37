// Link addresses from the -link option and QUEV_LINK, per profile.
#include "app/link_addr.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace quev::app {
namespace {

class ScopedLinkEnv {
 public:
  explicit ScopedLinkEnv(const char* v) {
    if (v) ::setenv("QUEV_LINK", v, 1);
    else ::unsetenv("QUEV_LINK");
  }
  ~ScopedLinkEnv() { ::unsetenv("QUEV_LINK"); }
};

TEST(LinkAddr, ResolvesValuesPerProfile) {
  struct Case {
    const char* value;
    const char* env;  // QUEV_LINK, unset when null
    const char* profile;
    const char* want;  // address; "off" when the link is off
    const char* err;   // error text, when it fails
  } cases[] = {
      {"", nullptr, "teach", "127.0.0.1:47631", nullptr},
      {"  ", "5000", "teach", "127.0.0.1:5000", nullptr},
      {"", " [::1]:7 ", "studio", "[::1]:7", nullptr},
      {" :6000 ", "5000", "studio", "127.0.0.1:6000", nullptr},  // the option wins
      {"OFF", nullptr, "studio", "off", nullptr},
      {"0", nullptr, "teach", "off", nullptr},
      {"none", nullptr, "teach", "off", nullptr},
      {"False", nullptr, "teach", "off", nullptr},
      {"no", nullptr, "studio", "off", nullptr},
      {"5000", nullptr, "teach", "127.0.0.1:5000", nullptr},
      {":5000", nullptr, "teach", "127.0.0.1:5000", nullptr},
      {"0.0.0.0:5000", nullptr, "studio", "0.0.0.0:5000", nullptr},
      {"0.0.0.0:5000", nullptr, "teach", "127.0.0.1:5000", nullptr},
      {"[::]:5000", nullptr, "studio", "[::]:5000", nullptr},
      {"[::]:5000", nullptr, "teach", "127.0.0.1:5000", nullptr},
      {"[::1]:5000", nullptr, "teach", "[::1]:5000", nullptr},
      {"Host.Example:080", nullptr, "teach", "Host.Example:080", nullptr},  // as written
      {"h:0", nullptr, "teach", nullptr, "-link \"h:0\": bad port \"0\""},
      {"127.0.0.1:65536", nullptr, "teach", nullptr, "-link \"127.0.0.1:65536\": bad port \"65536\""},
      {"70000", nullptr, "teach", nullptr, "-link \"127.0.0.1:70000\": bad port \"70000\""},
      {"-5", nullptr, "teach", nullptr, "-link \"127.0.0.1:-5\": bad port \"-5\""},
      {"h:99999999999999999999", nullptr, "teach", nullptr, "-link \"h:99999999999999999999\": bad port \"99999999999999999999\""},
      {"h:", nullptr, "teach", nullptr, "-link \"h:\": bad port \"\""},
      {"localhost", nullptr, "teach", nullptr, "-link \"localhost\": missing port in address"},
      {"::1:5000", nullptr, "teach", nullptr, "-link \"::1:5000\": too many colons in address"},
      {"[::1:5000", nullptr, "teach", nullptr, "-link \"[::1:5000\": missing ']' in address"},
      {"[::1]x:5000", nullptr, "teach", nullptr, "-link \"[::1]x:5000\": missing port in address"},
      {"[::1]:5:6", nullptr, "teach", nullptr, "-link \"[::1]:5:6\": too many colons in address"},
      {"a[b:5000", nullptr, "teach", nullptr, "-link \"a[b:5000\": unexpected '[' in address"},
      {"a]b:5000", nullptr, "teach", nullptr, "-link \"a]b:5000\": unexpected ']' in address"},
      {"\"h\tx", nullptr, "teach", nullptr, "-link \"\\\"h\\tx\": missing port in address"},  // quoted with escapes
  };
  for (const auto& c : cases) {
    ScopedLinkEnv env(c.env);
    auto r = resolveLinkAddr(c.value, c.profile);
    if (c.err) {
      ASSERT_FALSE(r) << c.value;
      EXPECT_EQ(r.error().Message(), c.err);
      continue;
    }
    ASSERT_TRUE(r) << c.value << ": " << r.error().Message();
    if (std::string(c.want) == "off") {
      EXPECT_FALSE(r->on) << c.value;
      EXPECT_EQ(r->addr, "") << c.value;
    } else {
      EXPECT_TRUE(r->on) << c.value;
      EXPECT_EQ(r->addr, c.want) << c.value;
    }
  }
}

}  // namespace
}  // namespace quev::app
