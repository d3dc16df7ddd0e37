#include "common/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quev::common {
namespace {

TEST(FormatReal, ShortestWithExponentSwitchPoints) {
  struct Case { double v; const char* want; } cases[] = {
      {999999, "999999"}, {1e6, "1e+06"}, {1234567, "1.234567e+06"}, {123456.7, "123456.7"},
      {1e-4, "0.0001"}, {1e-5, "1e-05"}, {0.1, "0.1"}, {255, "255"}, {-2.5, "-2.5"}, {0, "0"},
      {std::nan(""), "NaN"}, {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"}, {1.0 / 3, "0.3333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.v), c.want) << c.want;
  EXPECT_EQ(FormatReal32(0.1f), "0.1");
}

TEST(Quote, EscapesAndKeepsPrintableUnicode) {
  struct Case { std::string in; const char* want; } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\tnl\n", "\"tab\\tnl\\n\""},
      {"\x01", "\"\\x01\""},
      {"\x7f", "\"\\x7f\""},
      {"材质 sr 정렬", "\"材质 sr 정렬\""},
      {"\xff", "\"\\xff\""},
      {"\xe4\xb8", "\"\\xe4\\xb8\""},
      {"\u00a0", "\"\\u00a0\""},
      {"\u3000", "\"\\u3000\""},
      {"\U000F0000", "\"\\U000f0000\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.want;
}

}  // namespace
}  // namespace quev::common
