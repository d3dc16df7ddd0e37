#include "core/gray.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "common/parallel.hpp"
#include "core/blur.hpp"
#include "core/downsample.hpp"

namespace quev::core {
namespace {

GrayImage Ramp(int64_t w, int64_t h) {
  GrayImage img(w, h);
  for (int64_t i = 0; i < w * h; ++i) img.Data[i] = static_cast<uint8_t>((i * 37) % 256);
  return img;
}

TEST(ClampByte, RoundingRule) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { double v; uint8_t want; } cases[] = {
      {127.5, 128}, {127.49, 127}, {-0.4, 0}, {-0.5, 0}, {300, 255}, {254.5, 255},
      {std::nan(""), 0}, {inf, 0}, {-inf, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampByte(c.v), c.want) << c.v;
}

TEST(SampleBilinear, EdgesAndInterpolation) {
  GrayImage img(3, 2, {0, 10, 20, 100, 110, 120});
  struct Case { double x, y, want; bool inside; } cases[] = {
      {2, 1, 120, true},               // last column and row are inside
      {2 + 1e-9, 0, 0, false},
      {0.5, 0.5, 55, true},
      {-1e-12, 0, 0, false},
      {std::nan(""), 0, 0, false},
      {1.25, 0, 12.5, true},
  };
  for (const auto& c : cases) {
    auto [v, ok] = SampleBilinear(img, c.x, c.y);
    EXPECT_EQ(ok, c.inside) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(v, c.want) << c.x << "," << c.y;
  }
}

TEST(GaussianBlur, DegenerateSigmaCopiesAndConstantStays) {
  GrayImage img = Ramp(17, 9);
  for (double s : {0.0, -1.0, std::nan("")}) EXPECT_EQ(GaussianBlur(img, s), img);
  EXPECT_EQ(gaussianKernel(0.3).size(), 3u);
  GrayImage flat(31, 7, std::vector<uint8_t>(31 * 7, 77));
  EXPECT_EQ(GaussianBlur(flat, 2.5), flat);
}

TEST(GaussianBlur, SameBytesForAnyWorkerCount) {
  GrayImage img = Ramp(1100, 37);
  for (size_t i = 0; i < img.Data.size(); ++i) img.Data[i] = static_cast<uint8_t>(img.Data[i] ^ (i * 2654435761u >> 13));
  for (double sigma : {0.8, 4.0}) {
    common::ScopedWorkers one(1);
    const GrayImage want = GaussianBlur(img, sigma);
    for (int workers : {2, 5, 37, 64}) {
      common::ScopedWorkers sw(workers);
      EXPECT_EQ(GaussianBlur(img, sigma), want) << sigma << " " << workers;
    }
  }
}

// A sigma with no representable radius used to cast infinity to an integer.
TEST(GaussianBlur, SigmaTooLargeForAKernelCopies) {
  GrayImage img = Ramp(17, 9);
  for (double s : {std::numeric_limits<double>::infinity(), 1e300, 1e10}) {
    EXPECT_TRUE(gaussianKernel(s).empty()) << s;
    EXPECT_EQ(GaussianBlur(img, s), img) << s;
  }
}

// The blur must equal the plain two-pass real algorithm exactly, including the border.
TEST(GaussianBlur, MatchesDirectTwoPassDefinition) {
  // Widths cover the vector blocks with a tail and more than one column strip.
  for (auto [img, sigma] : {std::pair{Ramp(71, 11), 0.3}, {Ramp(71, 11), 1.0}, {Ramp(71, 11), 2.2},
                            {Ramp(71, 11), 5.0}, {Ramp(1100, 6), 1.5}}) {
    auto k = gaussianKernel(sigma);
    int64_t r = static_cast<int64_t>(k.size()) / 2;
    std::vector<double> buf(img.Data.size());
    for (int64_t y = 0; y < img.Height; ++y)
      for (int64_t x = 0; x < img.Width; ++x) {
        double s = 0;
        for (int64_t i = -r; i <= r; ++i)
          s += img.GetPixel(std::clamp<int64_t>(x + i, 0, img.Width - 1), y) * k[i + r];
        buf[y * img.Width + x] = s;
      }
    GrayImage want(img.Width, img.Height);
    for (int64_t y = 0; y < img.Height; ++y)
      for (int64_t x = 0; x < img.Width; ++x) {
        double s = 0;
        for (int64_t i = -r; i <= r; ++i)
          s += buf[std::clamp<int64_t>(y + i, 0, img.Height - 1) * img.Width + x] * k[i + r];
        want.Data[y * img.Width + x] = ClampByte(s);
      }
    EXPECT_EQ(GaussianBlur(img, sigma), want) << sigma;
  }
}

TEST(DownsampleArea, SizesFactorsAndErrors) {
  GrayImage img(5, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 1, 2, 3, 4, 5});
  auto half = DownsampleArea(img, 2);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->Width, 2);
  EXPECT_EQ(half->Height, 1);
  EXPECT_EQ(half->Data, (std::vector<uint8_t>{ClampByte((10 + 20 + 60 + 70) / 4.0), ClampByte((30 + 40 + 80 + 90) / 4.0)}));
  EXPECT_EQ(DownsampleArea(img, 1).value(), img);
  auto bad = DownsampleArea(img, 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "DownsampleArea: invalid factor 0");
  // Smaller than the factor: one pixel, the mean of what exists, no read outside.
  auto tiny = DownsampleArea(img, 8);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->Width, 1);
  EXPECT_EQ(tiny->Height, 1);
  EXPECT_EQ(tiny->Data[0], ClampByte(565.0 / 15));
}

TEST(DownsampleArea, MatchesRealValuedMeanForEveryFactor) {
  GrayImage img = Ramp(37, 23);
  for (int64_t f : {2, 3, 4, 5, 7}) {
    auto got = DownsampleArea(img, f);
    ASSERT_TRUE(got);
    for (int64_t y = 0; y < got->Height; ++y)
      for (int64_t x = 0; x < got->Width; ++x) {
        double sum = 0;
        for (int64_t dy = 0; dy < f; ++dy)
          for (int64_t dx = 0; dx < f; ++dx) sum += img.GetPixel(f * x + dx, f * y + dy);
        ASSERT_EQ(got->GetPixel(x, y), ClampByte(sum * (1.0 / static_cast<double>(f * f)))) << f;
      }
  }
}

}  // namespace
}  // namespace quev::core
