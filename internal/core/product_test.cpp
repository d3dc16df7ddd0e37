#include "core/product.hpp"

#include <gtest/gtest.h>

#include "common/parallel.hpp"
#include "core/render_fixtures_test.hpp"

namespace quev::core {
namespace {

using testing::BlockScene;

TEST(HashGrain, PinnedValues) {
  // Values of the lattice hash worked out independently (shift 15 first, seed unchanged).
  struct Case { int64_t ix, iy; uint32_t seed; uint32_t want; } cases[] = {
      {0, 0, 0, 0u},          {1, 0, 0, 2163570162u},        {1, 2, 3, 3741750130u},
      {-1, 5, 7, 4185692300u}, {5860, 4020, 99991, 4290909642u},
  };
  for (const auto& c : cases) EXPECT_EQ(hashGrain(c.ix, c.iy, c.seed), c.want * 0x1p-32) << c.ix << "," << c.iy;
}

TEST(ValueNoise, LatticePointsGiveCornerValuesAndStayInRange) {
  for (double cell : {2.0, 5.0, 24.0}) {
    for (int64_t i = 0; i < 4; ++i)
      for (int64_t j = 0; j < 3; ++j) {
        double want = hashGrain(i, j, 77) * 2 - 1;
        EXPECT_EQ(valueNoise(77, static_cast<double>(i) * cell, static_cast<double>(j) * cell, cell), want);
      }
  }
  for (double x = 0; x < 50; x += 0.37) {
    double v = valueNoise(5, x, x * 0.7, 6);
    EXPECT_GE(v, -1);
    EXPECT_LT(v, 1);
  }
}

TEST(ProductVariation, OffSwitchesLeaveTextureUnchanged) {
  const LightScene base = BlockScene(30, 20);
  ProductOptions off = DefaultProductOptions();
  off.Enabled = false;
  ProductOptions zero = DefaultProductOptions();
  zero.Strength = 0;
  ProductOptions negative = DefaultProductOptions();
  negative.Strength = -1;
  ProductOptions flat = DefaultProductOptions();
  for (auto& m : flat.Materials) m.Sigma = m.Grain = 0;
  for (const ProductOptions& o : {off, zero, negative, flat}) {
    LightScene sc = base;
    ApplyProductVariation(sc, o);
    EXPECT_EQ(sc.Texture, base.Texture) << o.Enabled << " " << o.Strength;
  }
}

TEST(ProductVariation, ReproducibleAndIndependentOfWorkers) {
  const LightScene base = BlockScene(211, 97);
  auto vary = [&](uint32_t seed, int workers) {
    common::ScopedWorkers w(workers);
    LightScene sc = base;
    ProductOptions o = DefaultProductOptions();
    o.Seed = seed;
    ApplyProductVariation(sc, o);
    return sc.Texture;
  };
  auto many = vary(1, 0);
  EXPECT_EQ(many, vary(1, 1));
  EXPECT_EQ(many, vary(1, 7));
  EXPECT_EQ(many, vary(1, 0));
  EXPECT_NE(many, vary(2, 0));
  EXPECT_NE(many, base.Texture);
}

TEST(ProductVariation, ShortLengthsClampAndFactorsClamp) {
  const LightScene base = BlockScene(40, 30);
  auto withLength = [&](double len) {
    LightScene sc = base;
    ProductOptions o = DefaultProductOptions();
    for (auto& m : o.Materials) m.Length = len;
    ApplyProductVariation(sc, o);
    return sc.Texture;
  };
  auto two = withLength(2);
  EXPECT_EQ(withLength(0), two);
  EXPECT_EQ(withLength(1), two);
  EXPECT_NE(withLength(8), two);

  // A grain of 10 swings the factor far below 0 and above 4.
  LightScene sc = base;
  ProductOptions o = DefaultProductOptions();
  for (auto& m : o.Materials) m.Grain = 10;
  ApplyProductVariation(sc, o);
  bool low = false, high = false;
  for (float f : sc.Texture) {
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 4.0f);
    low |= f == 0.0f;
    high |= f == 4.0f;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
}

TEST(ProductVariation, MaterialUsesItsLowestTwoBits) {
  LightScene five = BlockScene(16, 9);
  for (auto& m : five.Material) m = 5;
  LightScene sr = five;
  for (auto& m : sr.Material) m = 1;
  ApplyProductVariation(five, DefaultProductOptions());
  ApplyProductVariation(sr, DefaultProductOptions());
  EXPECT_EQ(five.Texture, sr.Texture);
}

// One pixel worked through by hand from the noise and grain definitions.
TEST(ProductVariation, PixelFollowsOctavesAndGrain) {
  LightScene sc;
  sc.Width = 8;
  sc.Height = 6;
  sc.Material.assign(48, kMaterialOpen);
  sc.Texture.assign(48, 1.25f);
  ProductOptions o = DefaultProductOptions();
  o.Seed = 3;
  o.Strength = 2;
  ApplyProductVariation(sc, o);
  const double x = 5, y = 4;
  const uint32_t t = 3u * 7919u;
  double smooth = ((valueNoise(t + 17, x, y, 32) + 0.5 * valueNoise(t + 104746, x, y, 16)) +
                   0.25 * valueNoise(t + 209475, x, y, 8)) /
                      0.4914812432840138 * (0.04 * 2) +
                  1;
  double grain = ((hashGrain(5, 4, 3u * 6151u + 99991u) * 2 - 1) * 1.7320508075688772) * (0.03 * 2);
  EXPECT_EQ(sc.Texture[4 * 8 + 5], static_cast<float>((grain + smooth) * 1.25));
}

}  // namespace
}  // namespace quev::core
