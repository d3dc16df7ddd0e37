// The material map, its statistics and the light scene: the parallel one-pass forms give what
// plain pixel-order loops give, at any worker count.
#include <gtest/gtest.h>

#include <cmath>

#include "common/parallel.hpp"
#include "core/light.hpp"
#include "core/material.hpp"
#include "core/render_fixtures_test.hpp"

namespace quev::core {
namespace {

struct Plain {
  std::vector<uint8_t> map;
  MaterialStatSet stats{};
};

// Pixel order, one pixel at a time, in doubles: what the results must equal.
Plain PlainLayers(const GrayImage& metal, const GrayImage& sr, const GrayImage& open, const GrayImage& median) {
  Plain p;
  double sum[kMaterialCount] = {}, sumsq[kMaterialCount] = {};
  for (size_t i = 0; i < median.Data.size(); ++i) {
    uint8_t v = metal.Data[i] >= 128 ? kMaterialMetal
                : open.Data[i] >= 128 ? kMaterialOpen
                : sr.Data[i] >= 128  ? kMaterialSR
                                     : kMaterialBase;
    p.map.push_back(v);
    p.stats[v].Count += 1;
    sum[v] += median.Data[i];
    sumsq[v] += double(median.Data[i]) * median.Data[i];
  }
  for (int m = 0; m < kMaterialCount; ++m) {
    if (p.stats[m].Count == 0) continue;
    double n = double(p.stats[m].Count), mean = sum[m] / n;
    p.stats[m].Mean = mean;
    p.stats[m].Std = std::sqrt(std::max(0.0, sumsq[m] / n - mean * mean));
  }
  return p;
}

TEST(MaterialLayers, OnePassEqualsPlainLoopsAtAnyWorkerCount) {
  struct Case { int64_t w, h; };
  // Odd sizes, one row, one column, and more rows than one batch holds.
  for (Case c : {Case{1, 1}, Case{7, 3}, Case{1000, 1}, Case{1, 1000}, Case{1023, 769}}) {
    const GrayImage metal = testing::NoiseImage(c.w, c.h, 1), sr = testing::NoiseImage(c.w, c.h, 2),
                    open = testing::NoiseImage(c.w, c.h, 3), median = testing::NoiseImage(c.w, c.h, 4);
    const Plain want = PlainLayers(metal, sr, open, median);
    for (int workers : {1, 0}) {
      common::ScopedWorkers cap(workers);
      const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " workers " + std::to_string(workers);
      auto got = BuildMaterialLayers(metal, sr, open, median, kDefaultLayerThreshold);
      ASSERT_TRUE(got) << at;
      EXPECT_EQ(got->Map, want.map) << at;
      EXPECT_EQ(got->Stats, want.stats) << at;
      EXPECT_EQ(*BuildMaterialMap(metal, sr, open, kDefaultLayerThreshold), want.map) << at;
      EXPECT_EQ(*MaterialStats(median, want.map), want.stats) << at;
      auto scene = NewLightScene(median, want.map, got->Stats);
      ASSERT_TRUE(scene) << at;
      for (size_t i = 0; i < want.map.size(); ++i) {
        const double mean = want.stats[want.map[i]].Mean;
        const float f = static_cast<float>(std::clamp(mean != 0 ? median.Data[i] / mean : 1.0, 0.0, 4.0));
        ASSERT_EQ(scene->Texture[i], f) << at << " pixel " << i;
      }
      EXPECT_EQ(*scene, *NewLightScene(median, want.map)) << at;
    }
  }
}

TEST(MaterialLayers, MismatchedSizesFail) {
  const GrayImage a = testing::NoiseImage(8, 4, 1), b = testing::NoiseImage(4, 8, 2), c = testing::NoiseImage(8, 5, 3);
  EXPECT_FALSE(BuildMaterialLayers(a, b, a, a, 128));  // layer sizes differ
  EXPECT_FALSE(BuildMaterialLayers(a, a, a, c, 128));  // the median has other pixels
  EXPECT_FALSE(NewLightScene(a, std::vector<uint8_t>(31), MaterialStatSet{}));
}

}  // namespace
}  // namespace quev::core
