#include "core/realign.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/parallel.hpp"
#include "core/align_fixtures_test.hpp"

namespace quev::core {
namespace {

using testing::Resampled;
using testing::Texture;

TEST(RealignInput, IdentityReproducesTheInput) {
  const GrayImage in = Texture(37, 23, 31);
  Realigned r = RealignInput(in, {}, Similarity{});
  EXPECT_EQ(r.Image, in);
  EXPECT_EQ(r.Valid, std::vector<uint8_t>(37 * 23, 1));
}

TEST(RealignInput, ShiftSamplesBetweenPixelsAndLeavesOutsideInvalid) {
  GrayImage in(4, 1, {10, 20, 31, 40});
  Realigned r = RealignInput(in, {}, Similarity{0.5, 0, 0, 1});
  // 15, 25.5 -> 26, 35.5 -> 36; the last source 3.5 lies outside.
  EXPECT_EQ(r.Image.Data, (std::vector<uint8_t>{15, 26, 36, 0}));
  EXPECT_EQ(r.Valid, (std::vector<uint8_t>{1, 1, 1, 0}));
  Realigned left = RealignInput(in, {}, Similarity{-1, 0, 0, 1});
  EXPECT_EQ(left.Valid, (std::vector<uint8_t>{0, 1, 1, 1}));
}

// An excluded rectangle at (10.2, 10.2) of 5 x 5 blocks sources from 9 up to, not including, 17.
TEST(RealignInput, ExcludedRectangleGrowsToWholePixels) {
  const GrayImage in = Texture(30, 30, 32);
  Realigned r = RealignInput(in, {{10.2, 10.2, 5, 5}}, Similarity{});
  struct Case {
    int64_t x, y;
    bool valid;
  } cases[] = {{8, 12, true}, {9, 12, false}, {16, 12, false}, {17, 12, true}, {12, 8, true},
               {12, 9, false}, {12, 16, false}, {12, 17, true}, {9, 9, false}, {16, 16, false}};
  for (const auto& c : cases) {
    const size_t i = static_cast<size_t>(c.y * 30 + c.x);
    EXPECT_EQ(r.Valid[i] == 1, c.valid) << c.x << "," << c.y;
    EXPECT_EQ(r.Image.Data[i], c.valid ? in.Data[i] : 0) << c.x << "," << c.y;
  }
}

// The fast paths must give exactly what sampling pixel by pixel gives, at every edge.
TEST(RealignInput, EqualsPerPixelSampling) {
  const GrayImage in = Texture(203, 157, 37);
  const Similarity fits[] = {{0, 0, 0, 1},          {0.5, 0.25, 0, 1},   {-13.2, 11.5, -0.3, 1.0005},
                             {40, -30, 7, 0.9},     {0, 0, 90, 1},       {100, 0, -25, 1.1},
                             {1e-7, -1e-7, 0, 1},   {2, 1, 0.001, 0.999}};
  for (const Similarity& fit : fits) {
    Realigned r = RealignInput(in, {}, fit);
    const double t = Radians(fit.ThetaDeg), c = std::cos(t), sn = std::sin(t);
    for (int64_t row = 0; row < in.Height; ++row)
      for (int64_t col = 0; col < in.Width; ++col) {
        const double fc = static_cast<double>(col), fr = static_cast<double>(row);
        const double sx = fit.Scale * (fc * c - fr * sn) + fit.Tx, sy = fit.Scale * (fc * sn + fr * c) + fit.Ty;
        auto [v, ok] = SampleBilinear(in, sx, sy);
        const size_t i = static_cast<size_t>(row * in.Width + col);
        ASSERT_EQ(r.Valid[i] == 1, ok) << fit.Tx << " at " << col << "," << row;
        ASSERT_EQ(r.Image.Data[i], ok ? ClampByte(v) : 0) << fit.Tx << " at " << col << "," << row;
      }
  }
}

TEST(RealignInput, SameResultForAnyWorkerCount) {
  const GrayImage in = Texture(301, 203, 33);
  const Similarity fit{5.5, -3.25, 1.7, 1.013};
  Realigned one, many;
  {
    common::ScopedWorkers s(1);
    one = RealignInput(in, {{40, 50, 30, 20}}, fit);
  }
  {
    common::ScopedWorkers s(7);
    many = RealignInput(in, {{40, 50, 30, 20}}, fit);
  }
  EXPECT_EQ(one.Image, many.Image);
  EXPECT_EQ(one.Valid, many.Valid);
}

TEST(RealignInput, DegenerateInput) {
  Realigned empty = RealignInput(GrayImage(), {}, Similarity{});
  EXPECT_TRUE(empty.Image.Empty());
  EXPECT_TRUE(empty.Valid.empty());
  const GrayImage broken(1 << 20, 1 << 20, std::vector<uint8_t>(16));  // claims far more pixels than it holds
  EXPECT_TRUE(RealignInput(broken, {}, Similarity{}).Valid.empty());
  const GrayImage in = Texture(8, 8, 34);
  Realigned nan = RealignInput(in, {}, Similarity{std::nan(""), 0, 0, 1});
  EXPECT_EQ(nan.Valid, std::vector<uint8_t>(64, 0));
  EXPECT_EQ(nan.Image.Data, std::vector<uint8_t>(64, 0));
}

TEST(MeanAbsDiff, CountsAndMasks) {
  const GrayImage a(2, 2, {10, 20, 30, 40});
  const GrayImage b(2, 2, {10, 25, 20, 40});
  const common::Bytes off(4, 0), some{1, 1, 0, 1}, shortMask{1, 1};
  struct Case {
    const GrayImage* b;
    const common::Bytes* mask;
    int64_t count;
    double mean;  // NaN: nothing compared
  } cases[] = {
      {&a, nullptr, 4, 0}, {&b, nullptr, 4, 3.75}, {&b, &some, 3, 5.0 / 3}, {&b, &shortMask, 2, 2.5},
      {&b, &off, 0, std::nan("")},
  };
  for (const auto& c : cases) {
    MeanDiff d = MeanAbsDiff(a, *c.b, c.mask);
    EXPECT_EQ(d.Count, c.count);
    if (std::isnan(c.mean)) {
      EXPECT_TRUE(std::isnan(d.Mean));
    } else {
      EXPECT_DOUBLE_EQ(d.Mean, c.mean);
    }
  }
  EXPECT_EQ(MeanAbsDiff(a, GrayImage(1, 1, {13})).Count, 1);  // the smaller image decides
}

TEST(CheckRealigned, WindowSizeAndCoverage) {
  struct Case {
    int64_t w, h, win, total;
  } cases[] = {{319, 224, 0, 0}, {320, 224, 16, 20}};
  for (const auto& c : cases) {
    const GrayImage tpl = Texture(c.w, c.h, 35);
    ShiftCheck s = CheckRealigned(tpl, RealignInput(tpl, {}, Similarity{}), 2);
    EXPECT_EQ(s.Win, c.win) << c.w;
    EXPECT_EQ(s.Total, c.total) << c.w;
  }
  // A validity list that does not cover the template gives an all-zero check.
  const GrayImage tpl = Texture(320, 224, 35);
  Realigned shortValid = RealignInput(tpl, {}, Similarity{});
  shortValid.Valid.pop_back();
  ShiftCheck s = CheckRealigned(tpl, shortValid, 2);
  EXPECT_EQ(s.Win, 0);
  EXPECT_EQ(s.Total, 0);
}

TEST(CheckRealigned, MeasuresTheRemainingShift) {
  const GrayImage tpl = Texture(640, 448, 36);
  struct Case {
    double dx, dy;
    int64_t total;
  } cases[] = {{0, 0, 20}, {3, -4, 20}, {10, 0, 19}};
  for (const auto& c : cases) {
    Realigned re = RealignInput(Resampled(tpl, {c.dx, c.dy, 0, 1}), {}, Similarity{});
    // One invalid pixel takes its window out of the check.
    if (c.total < 20) re.Valid[static_cast<size_t>(40 * 640 + 40)] = 0;
    ShiftCheck s = CheckRealigned(tpl, re, 4);
    const double want = std::hypot(c.dx, c.dy);
    EXPECT_EQ(s.Total, c.total);
    EXPECT_EQ(s.Win, 32);
    EXPECT_EQ(s.Windows, c.total) << c.dx;
    EXPECT_NEAR(s.MaxPx, want, 0.2) << c.dx;
    EXPECT_NEAR(s.RmsPx, want, 0.2) << c.dx;
  }
}

}  // namespace
}  // namespace quev::core
