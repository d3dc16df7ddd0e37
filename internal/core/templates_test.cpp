#include "core/templates.hpp"

#include <gtest/gtest.h>

#include "common/parallel.hpp"
#include "core/blur.hpp"
#include "core/downsample.hpp"
#include "core/rng.hpp"

namespace quev::core {
namespace {

// A material map of random rectangles and a median painted from it with texture, the median
// moved by (dx, dy) against the map.
struct Model {
  std::vector<uint8_t> material;
  GrayImage median;
};

Model MakeModel(int64_t w, int64_t h, int64_t dx, int64_t dy, uint32_t seed) {
  std::vector<uint8_t> map(static_cast<size_t>(w * h), 0);
  Rng rng(seed);
  for (int i = 0; i < w * h / 300; ++i) {
    const int64_t x0 = rng.NextInt(w), y0 = rng.NextInt(h);
    const int64_t rw = 4 + rng.NextInt(20), rh = 4 + rng.NextInt(20);
    const auto m = static_cast<uint8_t>(1 + rng.NextInt(3));
    for (int64_t y = y0; y < std::min(h, y0 + rh); ++y)
      for (int64_t x = x0; x < std::min(w, x0 + rw); ++x) map[y * w + x] = m;
  }
  const uint8_t grey[4] = {40, 90, 150, 220};
  GrayImage median(w, h);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const int64_t sx = std::clamp<int64_t>(x - dx, 0, w - 1), sy = std::clamp<int64_t>(y - dy, 0, h - 1);
      median.Data[y * w + x] = ClampByte(grey[map[sy * w + sx]] + 10 * (rng.Uniform() - 0.5));
    }
  return {map, median};
}

TEST(DesignImage, PaintsMaterialMeans) {
  // Material 0 has values 10 and 11 (mean 10.5 -> 11), material 3 has 200; material 5 paints 0.
  const GrayImage median(4, 1, {10, 11, 200, 77});
  auto img = DesignImage({0, 0, 3, 5}, median);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Data, (std::vector<uint8_t>{11, 11, 200, 0}));
  EXPECT_EQ(img->Width, 4);
  auto bad = DesignImage({0, 0, 3}, median);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "MaterialStats: size mismatch");
}

TEST(PaintedTemplate, ReducesThenBlursByFactor) {
  const Model m = MakeModel(280, 210, 0, 0, 1);
  const GrayImage design = *DesignImage(m.material, m.median);
  struct Case {
    int64_t factor;
    GrayImage want;
  } cases[] = {
      {1, GaussianBlur(design, 4)},
      {0, GaussianBlur(design, 4)},
      {4, GaussianBlur(*DownsampleArea(design, 4), 1)},
      {14, *DownsampleArea(design, 14)},  // 4 / 14 is below 0.3: no blur
  };
  for (const auto& c : cases) {
    auto got = PaintedTemplate(m.material, m.median, c.factor);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.want) << c.factor;
  }
  EXPECT_FALSE(PaintedTemplate({1, 2}, m.median, 2));
}

TEST(DesignTemplate, TooSmallStaysUnregistered) {
  const Model m = MakeModel(250, 200, 0, 0, 2);
  auto r = DesignTemplate(m.material, m.median, 1);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Info.Registered);
  EXPECT_EQ(r->Info.Tried, 0);
  EXPECT_EQ(r->Info.Fit, Similarity{});
  EXPECT_EQ(r->Image, GaussianBlur(*DesignImage(m.material, m.median), 4));
  EXPECT_FALSE(DesignTemplate({}, m.median, 1));
}

// A median moved by (5, -3) against its map: the fit from the picture's frame to the design's
// is the opposite shift, and the template comes back in the picture's frame.
TEST(DesignTemplate, RegistersToTheMedian) {
  for (int64_t factor : {1, 2}) {
    const Model m = MakeModel(640, 480, 6, -4, 3);
    auto r = DesignTemplate(m.material, m.median, factor);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Info.Tried, 30);
    ASSERT_TRUE(r->Info.Registered) << factor;
    EXPECT_GE(r->Info.Inliers, 4);
    EXPECT_GE(r->Info.Windows, r->Info.Inliers);
    const double f = static_cast<double>(factor);
    EXPECT_NEAR(r->Info.Fit.Tx, -6 / f, 0.3) << factor;
    EXPECT_NEAR(r->Info.Fit.Ty, 4 / f, 0.3) << factor;
    EXPECT_NEAR(r->Info.Fit.ThetaDeg, 0, 0.1);
    EXPECT_EQ(r->Image.Width, 640 / factor);
    // The registered template is the painted one moved by the median's shift.
    const GrayImage painted = *PaintedTemplate(m.material, m.median, factor);
    const int64_t w = painted.Width, h = painted.Height;
    const auto sx = static_cast<int64_t>(6 / f), sy = static_cast<int64_t>(-4 / f);
    double moved = 0, unmoved = 0;
    for (int64_t y = 20; y < h - 20; ++y)
      for (int64_t x = 20; x < w - 20; ++x) {
        const int want = painted.GetPixel(x - sx, y - sy);
        moved += std::abs(r->Image.GetPixel(x, y) - want);
        unmoved += std::abs(painted.GetPixel(x, y) - want);
      }
    EXPECT_LT(moved, 0.1 * unmoved) << factor;
  }
}

TEST(WarpMaterialToReference, SameResultForAnyWorkerCount) {
  const Model m = MakeModel(301, 203, 0, 0, 4);
  const Similarity fit{3.3, -2.1, 1.5, 1.01};
  std::optional<std::vector<uint8_t>> one, many;
  {
    common::ScopedWorkers s(1);
    one = WarpMaterialToReference(m.material, 301, 203, 2, fit);
  }
  {
    common::ScopedWorkers s(7);
    many = WarpMaterialToReference(m.material, 301, 203, 2, fit);
  }
  ASSERT_TRUE(one && many);
  EXPECT_EQ(*one, *many);
  EXPECT_NE(*one, m.material);
}

TEST(WarpMaterialToReference, NearestNeighbourWithBorderRepeat) {
  const std::vector<uint8_t> map = {0, 1, 2, 3, 1, 1, 2, 2};  // 4 x 2
  EXPECT_EQ(WarpMaterialToReference(map, 4, 2, 1, Similarity{}), map);
  // A working shift of 1 at factor 2 is 2 full-resolution pixels.
  EXPECT_EQ(WarpMaterialToReference(map, 4, 2, 2, Similarity{1, 0, 0, 1}),
            (std::vector<uint8_t>{2, 3, 3, 3, 2, 2, 2, 2}));
  EXPECT_EQ(WarpMaterialToReference(map, 4, 2, 1, Similarity{-10, 0.6, 0, 1}),
            (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(WarpMaterialToReference(map, 4, 2, 1, Similarity{std::nan(""), 0, 0, 1}),
            (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_FALSE(WarpMaterialToReference(map, 3, 2, 1, Similarity{}));
  EXPECT_FALSE(WarpMaterialToReference(map, 0, 2, 1, Similarity{}));
  EXPECT_FALSE(WarpMaterialToReference({}, -1, -1, 1, Similarity{}));
}

}  // namespace
}  // namespace quev::core
