#include "core/ncc.hpp"
#include "core/ncc_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/rng.hpp"
#include "core/roi.hpp"

namespace quev::core {
namespace {

GrayImage Noise(int64_t w, int64_t h, uint32_t seed) {
  GrayImage img(w, h);
  Rng rng(seed);
  for (auto& v : img.Data) v = static_cast<uint8_t>(rng.Next() >> 24);
  return img;
}

TEST(Ncc, ListCases) {
  struct Case {
    std::vector<float> a, b;
    double want;
  } cases[] = {
      {{}, {1, 2}, 0},
      {{1, 2, 3}, {2, 4, 6}, 1},
      {{1, 2, 3}, {3, 2, 1}, -1},
      {{5, 5, 5}, {1, 2, 3}, 0},        // no variance on one side
      {{1, 2, 3, 100}, {1, 2, 3}, 1},   // common length only
      {{0, 1, 0, 1}, {0, 0, 1, 1}, 0},  // uncorrelated
  };
  for (const auto& c : cases) EXPECT_NEAR(Ncc(c.a, c.b), c.want, 1e-12);
}

TEST(PatchStd, ClipsToImageAndWidensToWholePixels) {
  GrayImage img(4, 2, {0, 0, 10, 10, 0, 0, 10, 10});
  struct Case {
    double x, y, w, h, want;
  } cases[] = {
      {0, 0, 4, 2, 5},
      {0, 0, 2, 2, 0},
      {1.5, 0, 1, 2, 5},   // covers columns 1 and 2
      {-3, -3, 5, 5, 0},   // clipped to columns 0..1
      {2, 0, 10, 10, 0},
      {4, 0, 2, 2, 0},     // nothing left
      {0, 0, -1, 2, 0},
      {std::nan(""), 0, 4, 2, 0},
      {0, 0, HUGE_VAL, 2, 5},  // reaches the right edge
      {-HUGE_VAL, 0, HUGE_VAL, 2, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(patchStd(img, c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.w;
}

TEST(ExtractPatch, RefusesWindowsLeavingTheImage) {
  GrayImage img(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  auto p = extractPatch(img, 1, 1, 2, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (std::vector<float>{5, 6, 8, 9}));
  EXPECT_FALSE(extractPatch(img, -1, 0, 2, 2));
  EXPECT_FALSE(extractPatch(img, 2, 0, 2, 2));
  EXPECT_FALSE(extractPatch(img, 0, 2, 1, 2));
}

// A window sticking out by one column: scored on its overlap only when 0 < MinOverlap < 1 and
// enough of it lies inside.
TEST(NccAt, PartialOverlapRule) {
  GrayImage img = Noise(20, 20, 3);
  auto tpl = extractPatch(img, 10, 5, 10, 10);
  ASSERT_TRUE(tpl);
  struct Case {
    int64_t x;
    double minOverlap;
    bool scored;
  } cases[] = {
      {10, 1, true}, {10, 0, true},                      // wholly inside: always scored
      {11, 1, false}, {11, 0, false}, {11, 1.5, false},  // 90 % inside
      {11, -0.5, false}, {11, 0.9, true}, {11, 0.91, false},
      {-1, 0.9, true}, {20, 0.5, false},
  };
  for (const auto& c : cases) {
    double s = nccAt(img, *tpl, 10, 10, c.x, 5, c.minOverlap);
    EXPECT_EQ(s != kNoScore, c.scored) << c.x << " " << c.minOverlap;
  }
  EXPECT_NEAR(nccAt(img, *tpl, 10, 10, 10, 5, 0.9), 1, 1e-12);
  // The partial score is the NCC of the overlapping pixels alone.
  std::vector<float> a, b;
  for (int64_t r = 0; r < 10; ++r)
    for (int64_t c = 0; c < 9; ++c) {
      a.push_back((*tpl)[r * 10 + c]);
      b.push_back(img.GetPixel(11 + c, 5 + r));
    }
  EXPECT_DOUBLE_EQ(nccAt(img, *tpl, 10, 10, 11, 5, 0.9), Ncc(a, b));
}

// The grid scorer must give nccAt's score in every cell, also where windows cross each border.
TEST(ScoreGrid, EqualsNccAtAcrossBorders) {
  GrayImage img = Noise(37, 29, 11);
  GrayImage src = Noise(40, 40, 12);
  struct Case {
    int64_t tw, th, x0, y0, cols, rows;
    double minOverlap;
  } cases[] = {
      {8, 6, -4, -3, 40, 33, 0.5},   // crosses all four borders
      {8, 6, -4, -3, 40, 33, 0.9},
      {8, 6, -4, -3, 40, 33, 1},
      {20, 20, -2, -2, 8, 6, 0.8},   // few columns: dot-product path
      {30, 25, 0, 0, 8, 5, 0.9},
      {5, 5, 40, 40, 3, 3, 0.5},     // wholly outside
  };
  for (const auto& c : cases) {
    NccTemplate tpl(src, 3, 4, c.tw, c.th);
    auto list = extractPatch(src, 3, 4, c.tw, c.th);
    std::vector<double> got(static_cast<size_t>(c.cols * c.rows));
    ScoreGrid(img, tpl, c.x0, c.y0, c.cols, c.rows, c.minOverlap, got.data());
    for (int64_t i = 0; i < c.rows; ++i)
      for (int64_t j = 0; j < c.cols; ++j) {
        double want = nccAt(img, *list, c.tw, c.th, c.x0 + j, c.y0 + i, c.minOverlap);
        ASSERT_NEAR(got[i * c.cols + j], want, 1e-9) << c.tw << " cell " << i << "," << j;
      }
  }
}

// Bright, large windows: the products of one window pass 2^31 and must not wrap.
TEST(ScoreGrid, LargeBrightWindowsKeepExactSums) {
  GrayImage src = Noise(300, 300, 13);
  for (auto& v : src.Data) v = static_cast<uint8_t>(200 + v % 56);
  NccTemplate tpl(src, 10, 10, 280, 280);
  auto list = extractPatch(src, 10, 10, 280, 280);
  std::vector<double> got(9);
  ScoreGrid(src, tpl, 9, 9, 3, 3, 1, got.data());
  for (int64_t i = 0; i < 3; ++i)
    for (int64_t j = 0; j < 3; ++j)
      EXPECT_NEAR(got[i * 3 + j], nccAt(src, *list, 280, 280, 9 + j, 9 + i, 1), 1e-9) << i << "," << j;
  EXPECT_NEAR(got[4], 1, 1e-12);
}

TEST(ScoreGrid, ConstantInputScoresZero) {
  GrayImage flat(30, 30, std::vector<uint8_t>(900, 77));
  GrayImage src = Noise(10, 10, 5);
  NccTemplate tpl(src, 0, 0, 10, 10);
  std::vector<double> got(25);
  ScoreGrid(flat, tpl, 5, 5, 5, 5, 0.9, got.data());
  for (double v : got) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace quev::core
