// Measurement rectangles clamp to whole pixels inside the image; sub-scenes copy the right rows.
#include "app/light/light_rect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quev::app::light {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ClampRect, KeepsAtLeastOnePixelInsideTheImage) {
  const struct {
    core::Rect in;
    pixelRect want;
  } cases[] = {
      {{-5.5, 70.2, 20, 30}, {0, 70, 15, 10}},
      {{120, 90, 5, 5}, {99, 79, 1, 1}},
      {{10, 10, 0.2, 0.2}, {10, 10, 1, 1}},
      {{0, 0, 100, 80}, {0, 0, 100, 80}},
      {{10.5, 20.5, 5, 5}, {10, 20, 6, 6}},
      {{-1e300, -1e300, 2e300, 2e300}, {0, 0, 100, 80}},
      {{40, 30, -10, -10}, {40, 30, 1, 1}},
      {{kNaN, kNaN, 5, 5}, {0, 0, 1, 1}},
      {{5, 5, kInf, kNaN}, {5, 5, 95, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clampRect(100, 80, c.in), c.want) << c.in.X << "," << c.in.Y << " " << c.in.W << "x" << c.in.H;
  EXPECT_EQ(clampRect(0, 80, {0, 0, 5, 5}), pixelRect{});
}

TEST(SubScene, RowsComeFromTheRectangle) {
  core::LightScene ls;
  ls.Width = 7;
  ls.Height = 5;
  for (int i = 0; i < 35; ++i) {
    ls.Material.push_back(static_cast<uint8_t>(i));
    ls.Texture.push_back(static_cast<float>(i) * 0.5f);
  }
  const core::LightScene s = subScene(ls, 2, 1, 4, 3);
  ASSERT_EQ(s.Width, 4);
  ASSERT_EQ(s.Height, 3);
  for (int64_t j = 0; j < 3; ++j)
    for (int64_t i = 0; i < 4; ++i) {
      const size_t from = static_cast<size_t>((1 + j) * 7 + 2 + i), to = static_cast<size_t>(j * 4 + i);
      EXPECT_EQ(s.Material[to], ls.Material[from]) << i << "," << j;
      EXPECT_EQ(s.Texture[to], ls.Texture[from]) << i << "," << j;
    }
  // A big rectangle, far from the origin.
  core::LightScene big;
  big.Width = 400;
  big.Height = 300;
  for (int i = 0; i < 400 * 300; ++i) {
    big.Material.push_back(static_cast<uint8_t>(i % 251));
    big.Texture.push_back(static_cast<float>(i % 977));
  }
  const core::LightScene b = subScene(big, 3, 5, 390, 290);
  ASSERT_EQ(b.Material.size(), 390u * 290);
  for (int64_t j : {0, 137, 289})
    for (int64_t i : {0, 200, 389}) {
      EXPECT_EQ(b.Material[static_cast<size_t>(j * 390 + i)], big.Material[static_cast<size_t>((j + 5) * 400 + 3 + i)]);
      EXPECT_EQ(b.Texture[static_cast<size_t>(j * 390 + i)], big.Texture[static_cast<size_t>((j + 5) * 400 + 3 + i)]);
    }
}

TEST(SubScene, RectanglesOutsideOrShortScenesGiveAnEmptyScene) {
  core::LightScene ls;
  ls.Width = 4;
  ls.Height = 3;
  ls.Material.assign(12, 1);
  ls.Texture.assign(12, 1.0f);
  const struct {
    int64_t x, y, w, h;
  } outside[] = {{-1, 0, 2, 2}, {3, 0, 2, 1}, {0, 2, 1, 2}, {0, 0, -1, 1}, {0, 0, 5, 1}};
  for (const auto& c : outside) {
    const core::LightScene s = subScene(ls, c.x, c.y, c.w, c.h);
    EXPECT_EQ(s.Width * s.Height, 0) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_TRUE(s.Material.empty());
  }
  ls.Texture.resize(11);
  EXPECT_TRUE(subScene(ls, 0, 0, 1, 1).Material.empty());
}

}  // namespace
}  // namespace quev::app::light
