#include "common/flags.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace quev::common {
namespace {

using namespace std::chrono_literals;

// A set with one option of every kind, as the programs define them.
struct Opts {
  FlagSet set{"prog"};
  std::string out;
  bool good = false, chrome = false;
  int64_t count = 0;
  uint64_t seed = 0;
  double scale = 0;
  std::chrono::nanoseconds after{};
  Opts() {
    set.Text(out, "out", "snap-out", "output folder");
    set.Switch(good, "good", false, "also the good sample");
    set.Switch(chrome, "chrome", true, "custom caption");
    set.Signed(count, "count", 10, "number of defects");
    set.Unsigned(seed, "seed", 7, "seed");
    set.Real(scale, "scale", 1, "scale");
    set.Duration(after, "exitafter", 0s, "close after");
  }
  Status Parse(std::vector<std::string> args) { return set.Parse(args); }
};

TEST(FlagSet, FormsOfNamesAndValues) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int64_t count;
    bool good;
    std::vector<std::string> rest;
  } cases[] = {
      {{}, "snap-out", 10, false, {}},
      {{"-out", "x", "-count", "3"}, "x", 3, false, {}},
      {{"--out=x", "--count=-3"}, "x", -3, false, {}},
      {{"-out=", "-good"}, "", 10, true, {}},
      {{"-out", "-count"}, "-count", 10, false, {}},  // a value may start with a hyphen
      {{"-out=a=b"}, "a=b", 10, false, {}},
      {{"-good", "-count", "1", "-count", "2"}, "snap-out", 2, true, {}},  // last wins
      {{"-count", "4", "file", "-good"}, "snap-out", 4, false, {"file", "-good"}},
      {{"-count", "4", "--", "-good"}, "snap-out", 4, false, {"-good"}},
      {{"-", "-good"}, "snap-out", 10, false, {"-", "-good"}},
      {{"-good=false", "x"}, "snap-out", 10, false, {"x"}},
  };
  for (const auto& c : cases) {
    Opts o;
    ASSERT_TRUE(o.Parse(c.args)) << c.args.size();
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.count, c.count);
    EXPECT_EQ(o.good, c.good);
    EXPECT_EQ(o.set.Rest(), c.rest);
  }
}

TEST(FlagSet, SwitchTakesValueOnlyAfterEquals) {
  struct Case { std::vector<std::string> args; bool chrome; std::vector<std::string> rest; } cases[] = {
      {{"-chrome=false"}, false, {}},
      {{"-chrome=0"}, false, {}},
      {{"-chrome=F"}, false, {}},
      {{"-chrome=False"}, false, {}},
      {{"-chrome=FALSE"}, false, {}},
      {{"-chrome=f", "-chrome"}, true, {}},
      // The next argument is never a switch's value: parsing stops there.
      {{"-chrome", "false", "-good"}, true, {"false", "-good"}},
  };
  for (const auto& c : cases) {
    Opts o;
    o.chrome = false;
    ASSERT_TRUE(o.Parse(c.args)) << c.args[0];
    EXPECT_EQ(o.chrome, c.chrome) << c.args[0];
    EXPECT_EQ(o.set.Rest(), c.rest);
  }
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_EQ(ParseSwitch(t), true) << t;
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_EQ(ParseSwitch(f), false) << f;
  for (std::string_view b : {"", "yes", "on", "tRUE", "2"}) EXPECT_FALSE(ParseSwitch(b)) << b;
}

TEST(FlagSet, GivenMeansPresentWhateverTheValue) {
  Opts o;
  ASSERT_TRUE(o.Parse({"-scale", "1", "--good=false", "-count=10"}));
  EXPECT_TRUE(o.set.Given("scale"));
  EXPECT_TRUE(o.set.Given("good"));
  EXPECT_TRUE(o.set.Given("count"));
  EXPECT_FALSE(o.set.Given("out"));
  EXPECT_FALSE(o.set.Given("seed"));
  Opts stopped;
  ASSERT_TRUE(stopped.Parse({"x", "-seed", "3"}));
  EXPECT_FALSE(stopped.set.Given("seed"));
  EXPECT_EQ(stopped.seed, 7u);
}

TEST(FlagSet, Errors) {
  struct Case { std::vector<std::string> args; std::string want; } cases[] = {
      {{"-nope"}, "unknown option -nope"},
      {{"--nope=1"}, "unknown option -nope"},
      {{"-count"}, "option -count needs a value"},
      {{"-count", "abc"}, "invalid value \"abc\" for -count: not an integer"},
      {{"-count", "1.5"}, "invalid value \"1.5\" for -count: not an integer"},
      {{"-seed", "-1"}, "invalid value \"-1\" for -seed: an unsigned value takes no sign"},
      {{"-seed", "+1"}, "invalid value \"+1\" for -seed: an unsigned value takes no sign"},
      {{"-good=yes"}, "invalid value \"yes\" for -good: not a switch value (1, t, true, 0, f or false)"},
      {{"-good="}, "invalid value \"\" for -good: not a switch value (1, t, true, 0, f or false)"},
      {{"-scale", "1,5"}, "invalid value \"1,5\" for -scale: not a number"},
      {{"-exitafter", "5"}, "invalid value \"5\" for -exitafter: missing unit in duration \"5\""},
      {{"---good"}, "bad option syntax: ---good"},
      {{"-=x"}, "bad option syntax: -=x"},
  };
  for (const auto& c : cases) {
    Opts o;
    auto st = o.Parse(c.args);
    ASSERT_FALSE(st) << c.want;
    EXPECT_EQ(st.error().Message(), c.want);
    EXPECT_FALSE(st.error().Is(ErrHelp));
  }
}

TEST(FlagSet, HelpAndExitCodes) {
  struct Case { std::vector<std::string> args; std::optional<int> code; bool usage; std::string first_line; } cases[] = {
      {{"-h"}, 0, true, "usage: prog [options]"},
      {{"--help"}, 0, true, "usage: prog [options]"},
      {{"-good", "-help", "-nope"}, 0, true, "usage: prog [options]"},
      {{"-nope"}, 2, true, "unknown option -nope"},
      {{"-count", "x"}, 2, true, "invalid value \"x\" for -count: not an integer"},
      {{"-good"}, std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    Opts o;
    std::ostringstream err;
    EXPECT_EQ(ParseCommandLine(o.set, c.args, err), c.code) << c.args[0];
    std::string text = err.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line);
    EXPECT_EQ(text.find("-exitafter duration") != std::string::npos, c.usage);
  }
}

TEST(FlagSet, UsageListsEveryOptionWithHelpAndDefault) {
  Opts o;
  EXPECT_EQ(o.set.Usage(),
            "usage: prog [options]\n"
            "  -out text\n      output folder (default \"snap-out\")\n"
            "  -good\n      also the good sample (default false)\n"
            "  -chrome\n      custom caption (default true)\n"
            "  -count integer\n      number of defects (default 10)\n"
            "  -seed unsigned\n      seed (default 7)\n"
            "  -scale real\n      scale (default 1)\n"
            "  -exitafter duration\n      close after (default 0s)\n");
  // A help text that names its default keeps the only one.
  FlagSet set("prog");
  std::string theme;
  set.Text(theme, "theme", "", "dark | light (default: config, else light)");
  EXPECT_EQ(set.Usage(), "usage: prog [options]\n  -theme text\n      dark | light (default: config, else light)\n");
}

TEST(ParseSigned, BasesSignsAndRange) {
  struct Case { const char* in; std::optional<int64_t> want; } cases[] = {
      {"0", 0}, {"42", 42}, {"+42", 42}, {"-42", -42}, {"010", 8}, {"0x10", 16}, {"0X1f", 31},
      {"0o17", 15}, {"0b101", 5}, {"-0x10", -16}, {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt}, {"08", std::nullopt}, {"0x", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"1e3", std::nullopt}, {"0b2", std::nullopt}, {"--1", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = ParseSigned(c.in);
    if (c.want) {
      ASSERT_TRUE(r) << c.in;
      EXPECT_EQ(*r, *c.want) << c.in;
    } else {
      EXPECT_FALSE(r) << c.in;
    }
  }
  EXPECT_EQ(ParseSigned("99999999999999999999").error().Message(), "value out of range");
}

TEST(ParseUnsigned, RefusesSignsAndKeepsFullRange) {
  EXPECT_EQ(ParseUnsigned("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(ParseUnsigned("0xffffffff"), 0xffffffffu);
  EXPECT_EQ(ParseUnsigned("010"), 8u);
  EXPECT_FALSE(ParseUnsigned("18446744073709551616"));
  EXPECT_FALSE(ParseUnsigned("+0"));
  EXPECT_FALSE(ParseUnsigned("-0"));
}

TEST(ParseReal, DecimalHexAndSpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { const char* in; double want; } cases[] = {
      {"1", 1}, {"-2.5", -2.5}, {"+.5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1E-2", 0.01},
      {"0x1p-2", 0.25}, {"0x1.8p1", 3}, {"0x10", 16}, {"-0X.8p0", -0.5},
      {"Inf", inf}, {"+inf", inf}, {"-Infinity", -inf}, {"1e-400", 0},
  };
  for (const auto& c : cases) {
    auto r = ParseReal(c.in);
    ASSERT_TRUE(r) << c.in;
    EXPECT_EQ(*r, c.want) << c.in;
  }
  for (const char* n : {"NaN", "nan", "-NAN"}) {
    auto r = ParseReal(n);
    ASSERT_TRUE(r) << n;
    EXPECT_TRUE(std::isnan(*r)) << n;
  }
  for (const char* bad : {"", ".", "e5", "1e", "1e+", " 1", "1 ", "nan(1)", "0x", "1_0", "in", "1e400",
                          "--1", "0xp1"}) {
    EXPECT_FALSE(ParseReal(bad)) << bad;
  }
}

TEST(ParseDuration, UnitsFractionsAndLimits) {
  struct Case { const char* in; std::chrono::nanoseconds want; } cases[] = {
      {"0", 0s}, {"-0", 0s}, {"300ms", 300ms}, {"2s", 2s}, {"1m30s", 90s}, {"1.5h", 90min},
      {"10us", 10us}, {"10\u00b5s", 10us}, {"10\u03bcs", 10us}, {"7ns", 7ns}, {"-1.5s", -1500ms},
      {"+2m", 2min}, {".5s", 500ms}, {"1.s", 1s}, {"1h1m1s1ms", 3661001ms},
      {"2562047h47m16.854775807s", std::chrono::nanoseconds(INT64_MAX)},
      {"-2562047h47m16.854775808s", std::chrono::nanoseconds(INT64_MIN)},
  };
  for (const auto& c : cases) {
    auto r = ParseDuration(c.in);
    ASSERT_TRUE(r) << c.in << ": " << r.error().Message();
    EXPECT_EQ(*r, c.want) << c.in;
  }
  for (const char* bad : {"", "-", "5", "s", ".s", "1.5", "3d", "1sm", "1 s", "2562047h47m16.854775808s",
                          "9999999999999999999h"}) {
    EXPECT_FALSE(ParseDuration(bad)) << bad;
  }
  EXPECT_EQ(ParseDuration("3d").error().Message(), "unknown unit \"d\" in duration \"3d\"");
}

TEST(FormatDuration, ReadsBack) {
  struct Case { std::chrono::nanoseconds d; const char* want; } cases[] = {
      {0s, "0s"}, {300ms, "300ms"}, {1500us, "1.5ms"}, {90s, "1m30s"}, {90min, "1h30m"},
      {7ns, "7ns"}, {-2500ms, "-2.5s"}, {3601s, "1h1s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDuration(c.d), c.want);
    EXPECT_EQ(ParseDuration(c.want), c.d) << c.want;
  }
}

}  // namespace
}  // namespace quev::common
