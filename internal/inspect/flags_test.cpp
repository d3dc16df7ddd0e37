#include "inspect/flags.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "inspect/testutil.hpp"

namespace quev::inspect::detail {
namespace {

// Every grey level once, so the flagged pixels show exactly where a threshold cuts, including
// the clamped ends: at or beyond 255, at or below 0, NaN, and fractional limits.
TEST(BuildFlags, IntervalThresholdsAtTheEnds) {
  const int64_t w = 16, h = 16;
  Image img = testing::Flat(w, h, 0);
  for (int64_t i = 0; i < w * h; ++i) img.Pix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  const Regions reg = testing::OneMaterial(w, h, 0);
  const Mask excl(static_cast<size_t>(w * h), 0);
  const double nan = std::nan("");
  struct Case {
    const char* name;
    Polarity pol;
    double limit;  // High for bright, Low for dark
    int64_t first, last;  // flagged grey levels, first > last for none
  } cases[] = {
      {"bright above 255", Polarity::Bright, 300, 1, 0},
      {"bright at 255", Polarity::Bright, 255, 1, 0},
      {"bright at 254.5", Polarity::Bright, 254.5, 255, 255},
      {"bright at 0", Polarity::Bright, 0, 1, 255},
      {"bright below 0", Polarity::Bright, -4, 0, 255},
      {"bright NaN", Polarity::Bright, nan, 1, 0},
      {"dark below 0", Polarity::Dark, -4, 1, 0},
      {"dark at 0", Polarity::Dark, 0, 1, 0},
      {"dark at 0.5", Polarity::Dark, 0.5, 0, 0},
      {"dark at 255", Polarity::Dark, 255, 0, 254},
      {"dark above 255", Polarity::Dark, 400, 0, 255},
      {"dark NaN", Polarity::Dark, nan, 1, 0},
  };
  for (const auto& c : cases) {
    MaterialParams mp = DefaultParams().Materials[0];
    mp.Enabled = true;
    mp.Low = c.pol == Polarity::Dark ? c.limit : 0;
    mp.High = c.pol == Polarity::Bright ? c.limit : 255;
    int64_t flagged = -1;
    const auto f = buildFlags(img, reg, 0, c.pol, nullptr, nullptr, mp, rulesFor(c.pol, mp), excl, &flagged);
    int64_t count = 0;
    for (int64_t v = 0; v < 256; ++v) {
      const bool want = v >= c.first && v <= c.last;
      EXPECT_EQ(f[static_cast<size_t>(v)] != 0, want) << c.name << " grey " << v;
      count += want;
    }
    EXPECT_EQ(flagged, count) << c.name;
  }
}

// With the local background the interval rule judges the residual plus the material's anchor,
// clamped to 0..255: the clamp decides at both ends, whatever the residual, and a fractional
// anchor moves the cut between whole residuals.
TEST(BuildFlags, AnchoredResidualThresholdsAtTheEnds) {
  const int64_t w = 511, h = 1;  // one pixel for every residual -255..255
  const Image img = testing::Flat(w, h, 128);
  const Regions reg = testing::OneMaterial(w, h, 0);
  const Mask excl(static_cast<size_t>(w * h), 0);
  LocalBackground bg;
  bg.resid.resize(static_cast<size_t>(w * h));
  for (int64_t i = 0; i < w * h; ++i) bg.resid[static_cast<size_t>(i)] = static_cast<int16_t>(i - 255);
  bg.use[0] = true;
  bg.count[0] = w * h;
  const double nan = std::nan("");
  struct Case {
    const char* name;
    Polarity pol;
    double limit, anchor;
    int64_t first, last;  // flagged residuals, first > last for none
  } cases[] = {
      {"bright fractional anchor", Polarity::Bright, 100, 40.5, 60, 255},
      {"bright at 255", Polarity::Bright, 255, 100, 1, 0},
      {"bright at 254.5", Polarity::Bright, 254.5, 0, 255, 255},
      {"bright below 0", Polarity::Bright, -1, 0, -255, 255},
      {"bright at 0, negative anchor", Polarity::Bright, 0, -10, 11, 255},
      {"bright NaN", Polarity::Bright, nan, 0, 1, 0},
      {"dark fractional anchor", Polarity::Dark, 100, 40.5, -255, 59},
      {"dark at 0", Polarity::Dark, 0, 50, 1, 0},
      {"dark above 255", Polarity::Dark, 256, 0, -255, 255},
      {"dark at 255, anchor above 255", Polarity::Dark, 255, 300, -255, -46},
      {"dark NaN", Polarity::Dark, nan, 0, 1, 0},
  };
  for (const auto& c : cases) {
    MaterialParams mp = DefaultParams().Materials[0];
    mp.Enabled = true;
    mp.Low = c.pol == Polarity::Dark ? c.limit : 0;
    mp.High = c.pol == Polarity::Bright ? c.limit : 255;
    bg.anchor[0] = c.anchor;
    int64_t flagged = -1;
    const auto f = buildFlags(img, reg, 0, c.pol, &bg, nullptr, mp, rulesFor(c.pol, mp), excl, &flagged);
    int64_t count = 0;
    for (int64_t r = -255; r <= 255; ++r) {
      const bool want = r >= c.first && r <= c.last;
      EXPECT_EQ(f[static_cast<size_t>(r + 255)] != 0, want) << c.name << " residual " << r;
      count += want;
    }
    EXPECT_EQ(flagged, count) << c.name;
  }
}

// A percentage of 0 or below (or NaN) switches its side of the percentage rule off rather than
// turning its factor below 1 for bright pixels or above 1 for dark ones.
TEST(RulesFor, PercentageOfZeroOrBelowIsOff) {
  struct Case {
    double bright, dark;
    bool brightOn, darkOn;
  } cases[] = {{-20, 15, false, true}, {0, -0.5, false, false}, {std::nan(""), 10, false, true}, {20, 0, true, false}};
  for (const auto& c : cases) {
    MaterialParams mp = DefaultParams().Materials[0];
    mp.Pct = TileRule{true, c.bright, c.dark, 1, 1};
    const PolRules b = rulesFor(Polarity::Bright, mp), d = rulesFor(Polarity::Dark, mp);
    EXPECT_EQ(b.pct, c.brightOn) << c.bright;
    EXPECT_EQ(d.pct, c.darkOn) << c.dark;
    if (b.pct) {
      EXPECT_DOUBLE_EQ(b.pctMul, 1 + c.bright / 100);
    }
    if (d.pct) {
      EXPECT_DOUBLE_EQ(d.pctMul, 1 - c.dark / 100);
    }
  }
}

}  // namespace
}  // namespace quev::inspect::detail
