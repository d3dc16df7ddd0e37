#include "common/timefmt.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quev::common {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

const Seconds kT = sys_days(std::chrono::year(2026) / 2 / 28) + 23h + 5min + 9s;

TEST(Rfc3339, FormatsUtcAndOffsets) {
  struct Case { Seconds t; int offset; const char* want; } cases[] = {
      {kT, 0, "2026-02-28T23:05:09Z"},
      {kT, 8 * 3600, "2026-03-01T07:05:09+08:00"},
      {kT, -(5 * 3600 + 30 * 60), "2026-02-28T17:35:09-05:30"},
      {Seconds(0s) - 1s, 0, "1969-12-31T23:59:59Z"},
      {sys_days(std::chrono::year(2024) / 2 / 29), 0, "2024-02-29T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRfc3339(c.t, c.offset), c.want);
  EXPECT_EQ(FormatRfc3339Utc(std::chrono::system_clock::time_point(kT) + 999ms), "2026-02-28T23:05:09Z");
}

TEST(Rfc3339, LocalTimeCarriesTheHostOffset) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "CST-8", 1);
  tzset();
  EXPECT_EQ(FormatRfc3339Local(std::chrono::system_clock::time_point(kT)), "2026-03-01T07:05:09+08:00");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(FormatRfc3339Local(std::chrono::system_clock::time_point(kT)), "2026-02-28T23:05:09Z");
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(Rfc3339, ParsesWhatItWritesAndRefusesTheRest) {
  struct Good { const char* in; Seconds utc; int offset; } good[] = {
      {"2026-02-28T23:05:09Z", kT, 0},
      {"2026-03-01T07:05:09+08:00", kT, 8 * 3600},
      {"2026-02-28T17:35:09-05:30", kT, -(5 * 3600 + 30 * 60)},
      {"2026-02-28T23:05:09.75Z", kT, 0},
  };
  for (const auto& g : good) {
    auto r = ParseRfc3339(g.in);
    ASSERT_TRUE(r) << g.in;
    EXPECT_EQ(r->utc, g.utc) << g.in;
    EXPECT_EQ(r->offset_seconds, g.offset) << g.in;
  }
  for (const char* in : {"", "2026-02-28", "2026-02-28T23:05:09", "2026-02-28 23:05:09Z", "2026-02-29T00:00:00Z",
                         "2026-13-01T00:00:00Z", "2026-02-28T24:00:00Z", "2026-02-28T23:60:00Z",
                         "2026-02-28T23:05:60Z", "2026-02-28T23:05:09+0800", "2026-02-28T23:05:09+24:00",
                         "2026-02-28T23:05:09Zx", "2026-02-28T23:05:09.Z", "2026-02-28t23:05:09z"}) {
    auto r = ParseRfc3339(in);
    ASSERT_FALSE(r) << in;
    EXPECT_TRUE(r.error().Message().starts_with("bad RFC 3339 time \"")) << r.error().Message();
  }
}

}  // namespace
}  // namespace quev::common
