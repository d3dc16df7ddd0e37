// The version text users see and the build code behind it.
#include "version/version.hpp"

#include <gtest/gtest.h>

namespace quev::version {
namespace {

TEST(Version, CodeKnownAndText) {
  struct Case {
    std::string_view name, code;
    int64_t want_code;
    std::string want_text;
  } cases[] = {
      {"0.1.16", "116", 116, "0.1.16 (116)"},
      {"0.1.16", "0", 0, "dev"},
      {"0.1.16", "-5", 0, "dev"},
      {"0.1.16", "x", 0, "dev"},
      {"0.1.16", "", 0, "dev"},
      {"0.1.16", "116x", 0, "dev"},
      {"0.1.16", " 116", 0, "dev"},
      {"0.1.16", "99999999999999999999", 0, "dev"},
      {"0.1.16", "9223372036854775807", 9223372036854775807, "0.1.16 (9223372036854775807)"},
      {"dev", "116", 116, "dev"},
      {"", "116", 116, "dev"},
  };
  for (const auto& c : cases) {
    Record r{c.name, c.code};
    EXPECT_EQ(r.Code(), c.want_code) << c.code;
    EXPECT_EQ(r.Known(), c.want_text != "dev") << c.name << " " << c.code;
    EXPECT_EQ(r.String(), c.want_text) << c.name << " " << c.code;
  }
}

}  // namespace
}  // namespace quev::version
