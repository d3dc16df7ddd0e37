#include "core/match.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

#include "core/align_fixtures_test.hpp"
#include "core/downsample.hpp"

namespace quev::core {
namespace {

using testing::Constant;
using testing::Resampled;
using testing::Texture;

RoiMatch Match(const GrayImage& tpl, const GrayImage& in, const AlignRoi& roi, AlignConfig cfg = DefaultAlignConfig,
               Similarity guess = {}) {
  const int64_t f = std::max<int64_t>(1, cfg.PyramidFactor);
  auto ts = DownsampleArea(tpl, f);
  auto is = DownsampleArea(in, f);
  EXPECT_TRUE(ts && is);
  return matchRoiPyramid(tpl, in, *ts, *is, f, roi, guess, cfg);
}

// Shifts, including sub-pixel ones, are found to a small fraction of a pixel.
TEST(MatchRoiPyramid, FindsShiftedBox) {
  const GrayImage tpl = Texture(320, 240, 7);
  struct Case {
    double dx, dy;
    int64_t factor;
  } cases[] = {{0, 0, 4}, {7, -5, 4}, {-31, 22, 4}, {3.5, 1.25, 2}, {-0.4, 0.3, 1}, {60, -40, 3}};
  for (const auto& c : cases) {
    const GrayImage in = Resampled(tpl, {c.dx, c.dy, 0, 1});
    AlignConfig cfg = DefaultAlignConfig;
    cfg.PyramidFactor = c.factor;
    RoiMatch m = Match(tpl, in, {"P1", 120, 80, 64, 48}, cfg);
    ASSERT_TRUE(m.Found) << c.dx;
    EXPECT_TRUE(m.Located);
    EXPECT_EQ(m.Reason, "");
    EXPECT_EQ(m.Template, (Point{152, 104}));
    EXPECT_NEAR(m.Found->X, 152 + c.dx, 0.15) << c.dx << "," << c.dy;
    EXPECT_NEAR(m.Found->Y, 104 + c.dy, 0.15) << c.dx << "," << c.dy;
    EXPECT_GT(m.Ncc, 0.95);
    EXPECT_DOUBLE_EQ(m.Uniqueness, m.Ncc - m.SecondNcc);
    EXPECT_EQ(m.Overlap, 1);
    ASSERT_TRUE(m.Surface);
    const int64_t R = static_cast<int64_t>(std::ceil(120.0 / static_cast<double>(c.factor)));
    EXPECT_EQ(m.Surface->Width, 2 * R + 1);
    EXPECT_EQ(m.Surface->Height, 2 * R + 1);
    EXPECT_EQ(m.Surface->Step, c.factor);
    EXPECT_EQ(m.Surface->Values.size(), static_cast<size_t>((2 * R + 1) * (2 * R + 1)));
  }
}

// The search area is centred on where the guess puts the box.
TEST(MatchRoiPyramid, SearchFollowsTheGuess) {
  const GrayImage tpl = Texture(400, 300, 8);
  const Similarity shift{150, 10, 0, 1};
  const GrayImage in = Resampled(tpl, shift);
  AlignRoi roi{"P", 40, 100, 60, 60};
  EXPECT_FALSE(Match(tpl, in, roi).Located);  // 150 px is beyond the radius
  RoiMatch m = Match(tpl, in, roi, DefaultAlignConfig, {145, 12, 0, 1});
  EXPECT_EQ(m.Expected, (Point{215, 142}));
  ASSERT_TRUE(m.Located);
  EXPECT_NEAR(m.Found->X, 220, 0.1);
  EXPECT_NEAR(m.Found->Y, 140, 0.1);
}

TEST(MatchRoiPyramid, ReasonsAndTheirOrder) {
  const GrayImage tex = Texture(200, 160, 9);
  GrayImage flat = Constant(200, 160, 100);
  // Alternating 98/102 columns: standard deviation 2 (not flat); 99/101 rows under 1.9: flat.
  GrayImage faint = flat;
  for (int64_t y = 0; y < 160; ++y)
    for (int64_t x = 0; x < 200; ++x) faint.Data[y * 200 + x] = (x % 2) ? 98 : 102;
  GrayImage faint19 = flat;
  for (int64_t y = 0; y < 160; ++y)
    for (int64_t x = 0; x < 200; ++x) faint19.Data[y * 200 + x] = (x % 2) ? 98 : 101;  // std 1.5
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    const GrayImage* tpl;
    const GrayImage* in;
    AlignRoi roi;
    Similarity guess;
    double radius;
    const char* reason;
    bool surface, found;
  } cases[] = {
      {"textured", &tex, &tex, {"a", 50, 40, 40, 40}, {}, 120, "", true, true},
      {"flat box", &flat, &tex, {"a", 50, 40, 40, 40}, {}, 120, "flat", false, false},
      {"std 1.5", &faint19, &faint19, {"a", 50, 40, 40, 40}, {}, 120, "flat", false, false},
      {"std 2 is not flat", &faint, &faint, {"a", 50, 40, 40, 40}, {}, 120, "", true, true},
      {"outside template", &tex, &tex, {"a", 180, 40, 40, 40}, {}, 120, "out-of-range", false, false},
      // Outside the template wins over flat; a flat box wins over its reduced window.
      {"outside and flat", &flat, &tex, {"a", 180, 40, 40, 40}, {}, 120, "out-of-range", false, false},
      {"far outside input", &tex, &tex, {"a", 50, 40, 40, 40}, {900, 0, 0, 1}, 120, "out-of-range", false, false},
      {"constant input", &tex, &flat, {"a", 50, 40, 40, 40}, {}, 120, "low-ncc", true, true},
      {"zero-sized box", &tex, &tex, {"a", 50, 40, 0, 0}, {}, 120, "flat", false, false},
      {"negative size", &tex, &tex, {"a", 50, 40, -10, 20}, {}, 120, "flat", false, false},
      {"NaN box", &tex, &tex, {"a", nan, 40, 40, 40}, {}, 120, "out-of-range", false, false},
      {"huge box", &tex, &tex, {"a", 0, 0, 1e300, 40}, {}, 120, "out-of-range", false, false},
      {"NaN guess", &tex, &tex, {"a", 50, 40, 40, 40}, {nan, 0, 0, 1}, 120, "out-of-range", false, false},
      {"NaN radius", &tex, &tex, {"a", 50, 40, 40, 40}, {}, nan, "out-of-range", false, false},
      {"negative radius", &tex, &tex, {"a", 50, 40, 40, 40}, {}, -50, "out-of-range", false, false},
      {"radius beyond limit", &tex, &tex, {"a", 50, 40, 40, 40}, {}, 1e12, "out-of-range", false, false},
      {"zero radius", &tex, &tex, {"a", 50, 40, 40, 40}, {}, 0, "", true, true},
  };
  for (const auto& c : cases) {
    AlignConfig cfg = DefaultAlignConfig;
    cfg.SearchRadius = c.radius;
    RoiMatch m = Match(*c.tpl, *c.in, c.roi, cfg, c.guess);
    EXPECT_EQ(m.Reason, c.reason) << c.name;
    EXPECT_EQ(m.Name, "a") << c.name;
    EXPECT_EQ(m.Surface != nullptr, c.surface) << c.name;
    EXPECT_EQ(m.Found.has_value(), c.found) << c.name;
    if (!c.found) {
      EXPECT_EQ(m.Ncc, 0) << c.name;
    }
  }
}

// Constant input: every window scores 0, so the first cell in scan order wins.
TEST(MatchRoiPyramid, ConstantInputPicksFirstCell) {
  const GrayImage tpl = Texture(400, 400, 10);
  const GrayImage in = Constant(400, 400, 90);
  RoiMatch m = Match(tpl, in, {"a", 160, 160, 64, 64});
  ASSERT_TRUE(m.Found);
  EXPECT_EQ(m.Reason, "low-ncc");
  EXPECT_EQ(m.Ncc, 0);
  EXPECT_EQ(m.SecondNcc, 0);
  EXPECT_EQ(m.Uniqueness, 0);
  // Coarse top-left (160 - 120) = 40, refined to the first scored position 5 px before it.
  EXPECT_EQ(*m.Found, (Point{40 - 5 + 32, 40 - 5 + 32}));
  EXPECT_EQ(m.Surface->OriginX, 40);
  EXPECT_EQ(m.Surface->OriginY, 40);
}

// Two exact copies of the box give equal coarse scores: the upper one wins, then the left one.
TEST(MatchRoiPyramid, EqualScoresPreferUpperThenLeft) {
  const GrayImage tpl = Texture(240, 240, 11);
  const AlignRoi roi{"a", 96, 96, 32, 32};
  struct Case {
    int64_t ax, ay, bx, by;  // top-lefts of the two copies in the input
    double wantX, wantY;
  } cases[] = {
      {60, 100, 132, 100, 60, 100},  // same row: left
      {132, 60, 60, 132, 132, 60},   // upper beats left
      {100, 140, 60, 140, 60, 140},
  };
  for (const auto& c : cases) {
    GrayImage in = Constant(240, 240, 128);
    for (int64_t y = 0; y < 32; ++y)
      for (int64_t x = 0; x < 32; ++x) {
        in.Data[(c.ay + y) * 240 + c.ax + x] = tpl.GetPixel(96 + x, 96 + y);
        in.Data[(c.by + y) * 240 + c.bx + x] = tpl.GetPixel(96 + x, 96 + y);
      }
    RoiMatch m = Match(tpl, in, roi);
    ASSERT_TRUE(m.Located);
    EXPECT_NEAR(m.Found->X, c.wantX + 16, 0.5) << c.ax;
    EXPECT_NEAR(m.Found->Y, c.wantY + 16, 0.5) << c.ay;
    // The copy beyond the exclusion radius is the second peak: uniqueness about 0.
    EXPECT_NEAR(m.SecondNcc, 1, 1e-6);
    EXPECT_NEAR(m.Uniqueness, 0, 1e-6);
  }
}

// A weaker copy beyond the exclusion radius sets the second peak and lowers uniqueness only.
TEST(MatchRoiPyramid, SecondPeakBeyondExclusion) {
  const GrayImage tpl = Texture(240, 240, 12);
  GrayImage in = tpl;
  Rng rng(3);
  // A noisy copy of the box 64 px to the right.
  for (int64_t y = 0; y < 40; ++y)
    for (int64_t x = 0; x < 40; ++x)
      in.Data[(100 + y) * 240 + 164 + x] = ClampByte(tpl.GetPixel(100 + x, 100 + y) + 60 * (rng.Uniform() - 0.5));
  RoiMatch m = Match(tpl, in, {"a", 100, 100, 40, 40});
  ASSERT_TRUE(m.Located);
  EXPECT_NEAR(m.Found->X, 120, 0.1);
  const auto& s = *m.Surface;
  // The copy's cell: the coarse peak shifted by 64 / 4 columns.
  const int64_t peak = 30;  // the grid starts R = 30 cells before the box
  float copy = s.Values[static_cast<size_t>(peak * s.Width + peak + 16)];
  EXPECT_GT(copy, 0.6f);
  EXPECT_FLOAT_EQ(static_cast<float>(m.SecondNcc), copy);
  EXPECT_LT(m.Uniqueness, 0.4);
  EXPECT_TRUE(m.Located);
}

// Found uses the window's integer top-left and rounded size, not the real box centre.
TEST(MatchRoiPyramid, FractionalBoxUsesRoundedWindow) {
  const GrayImage tpl = Texture(64, 64, 13, 1.5);
  AlignConfig cfg = DefaultAlignConfig;
  cfg.SearchRadius = 8;
  cfg.PyramidFactor = 1;
  RoiMatch m = Match(tpl, tpl, {"a", 10.3, 10.3, 20.4, 20.4}, cfg);
  EXPECT_EQ(m.Template, (Point{20.5, 20.5}));
  ASSERT_TRUE(m.Found);
  EXPECT_NEAR(m.Found->X, 20, 0.5);
  EXPECT_NEAR(m.Found->Y, 20, 0.5);
  EXPECT_NEAR(m.Ncc, 1, 1e-12);
}

// MinOverlap decides whether windows crossing the input border count.
TEST(MatchRoiPyramid, BoxAtInputBorder) {
  const GrayImage tpl = Texture(200, 200, 14);
  // The input is the template moved 6 px left: the box's true place sticks out by 6 of 60 px.
  const GrayImage in = Resampled(tpl, {-6, 0, 0, 1});
  struct Case {
    double minOverlap;
    bool located;
  } cases[] = {{0.9, true}, {1, false}, {0, false}, {0.95, false}};
  for (const auto& c : cases) {
    AlignConfig cfg = DefaultAlignConfig;
    cfg.MinOverlap = c.minOverlap;
    cfg.PyramidFactor = 2;
    cfg.SearchRadius = 10;
    RoiMatch m = Match(tpl, in, {"a", 0, 70, 60, 60}, cfg);
    ASSERT_TRUE(m.Found);
    EXPECT_EQ(m.Located && std::abs(m.Found->X - 24) < 0.2, c.located) << c.minOverlap << " " << m.Found->X;
    if (c.located) {
      EXPECT_NEAR(m.Overlap, 0.9, 1e-12);
    }
  }
}

cv::Mat AsMat(const GrayImage& img) {
  return cv::Mat(static_cast<int>(img.Height), static_cast<int>(img.Width), CV_8UC1,
                 const_cast<uint8_t*>(img.Data.data()));
}

// Where every window lies inside the input, the coarse grid is the normalised correlation
// coefficient of the reduced template over the reduced crop.
TEST(MatchRoiPyramid, CoarseGridAgreesWithOpenCv) {
  const GrayImage tpl = Texture(640, 480, 15);
  struct Case {
    Similarity warp;
    AlignRoi roi;
    int64_t factor;
    double radius;
  } cases[] = {
      {{9, -7, 0, 1}, {"a", 256, 192, 128, 128}, 4, 120},
      {{-3, 4, 1.5, 1.01}, {"b", 200, 150, 96, 64}, 2, 40},
      {{0, 0, 0, 1}, {"c", 300, 200, 33, 47}, 3, 60},
  };
  for (const auto& c : cases) {
    const GrayImage in = Resampled(tpl, c.warp);
    AlignConfig cfg = DefaultAlignConfig;
    cfg.PyramidFactor = c.factor;
    cfg.SearchRadius = c.radius;
    RoiMatch m = Match(tpl, in, c.roi, cfg);
    ASSERT_TRUE(m.Surface);
    const NccSurface& s = *m.Surface;
    const int64_t f = c.factor;
    const int64_t pw = std::lround(c.roi.W), ph = std::lround(c.roi.H);
    const int64_t sw = pw / f, sh = ph / f;
    const int64_t gx = static_cast<int64_t>(s.OriginX) / f, gy = static_cast<int64_t>(s.OriginY) / f;
    auto ts = DownsampleArea(tpl, f);
    auto is = DownsampleArea(in, f);
    cv::Mat patch = AsMat(*ts)(cv::Rect(static_cast<int>(c.roi.X) / f, static_cast<int>(c.roi.Y) / f,
                                        static_cast<int>(sw), static_cast<int>(sh)));
    cv::Mat crop = AsMat(*is)(cv::Rect(static_cast<int>(gx), static_cast<int>(gy),
                                       static_cast<int>(s.Width - 1 + sw), static_cast<int>(s.Height - 1 + sh)));
    cv::Mat want;
    cv::matchTemplate(crop, patch, want, cv::TM_CCOEFF_NORMED);
    ASSERT_EQ(want.cols, s.Width);
    ASSERT_EQ(want.rows, s.Height);
    double worst = 0;
    for (int64_t i = 0; i < s.Height; ++i)
      for (int64_t j = 0; j < s.Width; ++j)
        worst = std::max<double>(worst, std::abs(want.at<float>(static_cast<int>(i), static_cast<int>(j)) -
                                         s.Values[static_cast<size_t>(i * s.Width + j)]));
    EXPECT_LT(worst, 1e-3) << c.roi.Name;
    cv::Point best;
    cv::minMaxLoc(want, nullptr, nullptr, nullptr, &best);
    auto it = std::max_element(s.Values.begin(), s.Values.end());
    const auto at = static_cast<int64_t>(it - s.Values.begin());
    EXPECT_EQ(at % s.Width, best.x) << c.roi.Name;
    EXPECT_EQ(at / s.Width, best.y) << c.roi.Name;
  }
}

TEST(MatchCost, CoarseAndRefinementProducts) {
  struct Case {
    int64_t factor;
    double radius, want;
  } cases[] = {
      {4, 120, 2 * 128.0 * 128 * (61.0 * 61 / 16 + 121)},
      {0, 120, 2 * 128.0 * 128 * (241.0 * 241 + 25)},  // factor below 1 counts as 1
      {2, 3, 2 * 128.0 * 128 * (5.0 * 5 / 4 + 49)},
  };
  for (const auto& c : cases) {
    AlignConfig cfg = DefaultAlignConfig;
    cfg.PyramidFactor = c.factor;
    cfg.SearchRadius = c.radius;
    EXPECT_DOUBLE_EQ(MatchCost({{"a", 0, 0, 128, 128}, {"b", 5, 5, 127.6, 128.4}}, cfg), c.want);
  }
}

}  // namespace
}  // namespace quev::core
