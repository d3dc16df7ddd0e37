// Erosion and dilation against the OpenCV oracle, at the border, and across worker counts.
#include "golden/morph.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/parallel.hpp"
#include "core/rng.hpp"

namespace quev::golden {
namespace {

// Random blobs of varied density so that both operations leave something to compare.
// Set pixels hold `on`: readers must take any non-zero byte as set.
Mask RandomMask(int64_t w, int64_t h, uint32_t seed, double density, uint8_t on = 1) {
  Mask m = NewMask(w, h);
  core::Rng rng = core::NewRng(seed);
  for (auto& p : m.Pix) p = rng.Uniform() < density ? on : 0;
  return m;
}

Mask Oracle(const Mask& m, int r, bool dilate) {
  cv::Mat src(static_cast<int>(m.H), static_cast<int>(m.W), CV_8UC1, const_cast<uint8_t*>(m.Pix.data()));
  cv::Mat dst;
  cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1));
  if (dilate) {
    cv::dilate(src, dst, k);
  } else {
    cv::erode(src, dst, k);
  }
  Mask out = NewMask(m.W, m.H);
  for (size_t i = 0; i < out.Pix.size(); ++i) out.Pix[i] = dst.data[i] != 0;
  return out;
}

TEST(Morph, MatchesOracleOnRandomMasks) {
  struct Case {
    int64_t w, h;
    double density;
    uint8_t on;
  };
  const Case cases[] = {{1, 1, 0.5, 1},      {1, 40, 0.5, 1},     {40, 1, 0.5, 255}, {613, 301, 0.97, 1},
                        {613, 301, 0.02, 1}, {300, 530, 0.9, 200}, {257, 9, 0.6, 1}};
  uint32_t seed = 1;
  for (const auto& c : cases) {
    const Mask m = RandomMask(c.w, c.h, seed++, c.density, c.on);
    for (int r : {0, 1, 2, 17, 256}) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " density " << c.density << " r " << r);
      const Mask e = Erode(m, r), d = Dilate(m, r);
      // Radius 0 is a copy that keeps the input's bytes; the others write 0 and 1.
      EXPECT_TRUE(e.Equal(Oracle(m, r, false)));
      EXPECT_TRUE(d.Equal(Oracle(m, r, true)));
      if (r > 0) {
        EXPECT_EQ(*std::max_element(d.Pix.begin(), d.Pix.end()), 1);
      }
    }
  }
}

TEST(Morph, IdenticalWithOneWorkerAndMany) {
  const Mask m = RandomMask(1100, 700, 9, 0.8);
  for (int r : {1, 17, 256}) {
    Mask e1, d1, en, dn;
    {
      common::ScopedWorkers one(1);
      e1 = Erode(m, r);
      d1 = Dilate(m, r);
    }
    {
      common::ScopedWorkers many(7);
      en = Erode(m, r);
      dn = Dilate(m, r);
    }
    EXPECT_EQ(e1.Pix, en.Pix) << r;
    EXPECT_EQ(d1.Pix, dn.Pix) << r;
  }
}

TEST(Morph, BorderDoesNotCount) {
  Mask full = NewMask(37, 23);
  std::fill(full.Pix.begin(), full.Pix.end(), 1);
  for (int r : {1, 5, 256}) {
    EXPECT_TRUE(Erode(full, r).Equal(full)) << r;
    EXPECT_EQ(Dilate(NewMask(37, 23), r).Count(), 0) << r;
  }
  // A single pixel in the corner grows into the clipped part of its 5 x 5 square.
  Mask dot = NewMask(10, 10);
  dot.Pix[0] = 1;
  const Mask grown = Dilate(dot, 2);
  EXPECT_EQ(grown.Count(), 9);
  EXPECT_TRUE(grown.At(2, 2));
  EXPECT_FALSE(grown.At(3, 0));
  // A 5 x 5 square eroded by 2 leaves its centre.
  Mask sq = NewMask(11, 11);
  for (int y = 3; y < 8; ++y)
    for (int x = 3; x < 8; ++x) sq.Pix[y * 11 + x] = 1;
  const Mask core = Erode(sq, 2);
  EXPECT_EQ(core.Count(), 1);
  EXPECT_TRUE(core.At(5, 5));
}

TEST(Morph, RadiusIsClamped) {
  const Mask m = RandomMask(600, 40, 3, 0.995);
  EXPECT_EQ(Erode(m, 1000).Pix, Erode(m, 256).Pix);
  EXPECT_EQ(Dilate(RandomMask(600, 40, 4, 0.002), 1000).Pix, Dilate(RandomMask(600, 40, 4, 0.002), 256).Pix);
  // A negative radius is a copy, keeping the input's bytes.
  Mask odd = NewMask(3, 1);
  odd.Pix = {7, 0, 255};
  EXPECT_EQ(Erode(odd, -3).Pix, odd.Pix);
  EXPECT_EQ(Dilate(odd, 0).Pix, odd.Pix);
}

TEST(Morph, InvalidAndMissingMasks) {
  Mask bad;
  bad.W = 4;
  bad.H = 4;
  bad.Pix = {1, 1, 1};
  const Mask e = Erode(bad, 2);
  EXPECT_EQ(e.W, 4);
  EXPECT_EQ(e.Pix, bad.Pix);
  EXPECT_FALSE(Dilate(std::optional<Mask>{}, 3).has_value());
}

TEST(Morph, OpenAndCloseRemoveThinDetail) {
  // Open drops an isolated pixel and a one-pixel line but keeps a 3 x 3 block.
  Mask m = NewMask(12, 9);
  m.Pix[1 * 12 + 1] = 1;
  for (int x = 0; x < 12; ++x) m.Pix[7 * 12 + x] = 1;
  for (int y = 2; y < 5; ++y)
    for (int x = 6; x < 9; ++x) m.Pix[y * 12 + x] = 1;
  const Mask o = Open(m, 1);
  EXPECT_EQ(o.Count(), 9);
  EXPECT_TRUE(o.At(7, 3));
  // Close fills a one-pixel hole.
  Mask holed = NewMask(9, 9);
  std::fill(holed.Pix.begin(), holed.Pix.end(), 1);
  holed.Pix[4 * 9 + 4] = 0;
  EXPECT_EQ(Close(holed, 1).Count(), 81);
}

}  // namespace
}  // namespace quev::golden
