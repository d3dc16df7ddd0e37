#include "core/capture_align.hpp"

#include <gtest/gtest.h>

#include "common/parallel.hpp"
#include "core/align_fixtures_test.hpp"
#include "core/downsample.hpp"
#include "core/rng.hpp"
#include "core/warp.hpp"

namespace quev::core {
namespace {

using testing::Constant;
using testing::Texture;

TEST(AlignCapture, RefusesBadArguments) {
  const GrayImage t400 = Constant(400, 300, 9);
  const GrayImage c1600 = Constant(1600, 1200, 9);
  const std::vector<AlignRoi> two = {{"a", 0, 0, 10, 10}, {"b", 20, 20, 10, 10}};
  AlignConfig zero = DefaultAlignConfig;
  zero.RansacThresholdPx = 0;
  GrayImage broken(10, 10);
  broken.Data.resize(5);
  struct Case {
    const char* name;
    GrayImage tpl, cap;
    std::vector<AlignRoi> rois;
    int64_t factor;
    AlignConfig cfg;
    const char* error;
  } cases[] = {
      {"no template", GrayImage(), c1600, two, 4, DefaultAlignConfig, "AlignCapture: template and capture must not be nil"},
      {"no capture", t400, GrayImage(0, 5), two, 4, DefaultAlignConfig, "AlignCapture: template and capture must not be nil"},
      {"one box", t400, c1600, {{"a", 0, 0, 10, 10}}, 4, DefaultAlignConfig, "AlignCapture: need at least 2 ROIs, got 1"},
      {"working size", t400, Constant(1604, 1200, 9), two, 4, DefaultAlignConfig,
       "AlignCapture: template is 400x300, want the working size 401x300"},
      {"factor 0 counts as 1", t400, c1600, two, 0, DefaultAlignConfig,
       "AlignCapture: template is 400x300, want the working size 1600x1200"},
      {"capture below the factor", t400, Constant(3, 3, 9), two, 4, DefaultAlignConfig,
       "AlignCapture: template is 400x300, want the working size 1x1"},
      {"threshold 0", t400, c1600, two, 4, zero, "AlignCapture: AlignConfig: RansacThresholdPx 0 is not positive"},
      {"short pixel list", t400, broken, two, 4, DefaultAlignConfig, "AlignCapture: a 10x10 image holds 5 pixels"},
  };
  for (const auto& c : cases) {
    auto r = AlignCapture(c.tpl, c.cap, c.rois, c.factor, c.cfg);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().Message(), c.error) << c.name;
  }
  EXPECT_TRUE(AlignCapture(t400, c1600, two, 4, DefaultAlignConfig));  // aligns (without a fit)
}

std::vector<AlignRoi> FullResBoxes() {
  return {{"P1", 300, 300, 200, 200},  {"P2", 1300, 300, 200, 200}, {"P3", 300, 900, 200, 200},
          {"P4", 1300, 900, 200, 200}, {"P5", 800, 600, 200, 200},  {"P6", 800, 250, 160, 120}};
}

// A picture, its working-size template, and captures warped within the limits.
TEST(AlignCapture, AlignsWarpedCaptures) {
  const GrayImage picture = Texture(1800, 1400, 41, 3);
  const GrayImage tpl = *DownsampleArea(picture, 2);
  struct Case {
    double tx, ty, theta, scale, noise;
  } cases[] = {{14, -10, 0.3, 1, 0}, {-110, 95, -2, 1.02, 0}, {60, 118, 1.2, 0.98, 0}, {14, -10, 0.3, 1, 6}};
  for (const auto& c : cases) {
    WarpParams w;
    w.Tx = c.tx;
    w.Ty = c.ty;
    w.ThetaDeg = c.theta;
    w.Scale = c.scale;
    w.NoiseSigma = c.noise;
    const GrayImage cap = ApplyWarp(picture, w, 5);
    auto r = AlignCapture(tpl, cap, FullResBoxes(), 2, DefaultAlignConfig);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->Report.Level, "ok") << c.tx;
    ASSERT_TRUE(r->Usable) << c.tx;
    EXPECT_EQ(r->Factor, 2);
    EXPECT_GT(r->ElapsedMs, 0);
    EXPECT_LE(CompareToTruth(r->FullFit, w, FullResBoxes(), 1800, 1400).MaxErrorPx, 1.5) << c.tx;
    ASSERT_TRUE(r->Image && r->NoData);
    EXPECT_EQ(r->Image->Width, 1800);
    EXPECT_EQ(r->Image->Height, 1400);
    // No-data: where the resampling gave nothing, and the border.
    const Realigned re = RealignInput(cap, {}, r->FullFit);
    int64_t gaps = 0;
    for (int64_t y = 0; y < 1400; ++y)
      for (int64_t x = 0; x < 1800; ++x) {
        const size_t i = static_cast<size_t>(y * 1800 + x);
        const bool border = x < 8 || y < 8 || x >= 1792 || y >= 1392;
        gaps += !border && !re.Valid[i];
        ASSERT_EQ((*r->NoData)[i], border || !re.Valid[i]) << x << "," << y;
        if (re.Valid[i]) {
          ASSERT_EQ(r->Image->Data[i], re.Image.Data[i]);
        }
      }
    if (std::abs(c.tx) > 50) {
      EXPECT_GT(gaps, 1000) << c.tx;
    }
    // Away from the border the aligned capture shows the picture again.
    int64_t close = 0, counted = 0;
    for (int64_t y = 200; y < 1200; y += 7)
      for (int64_t x = 200; x < 1600; x += 7) {
        ++counted;
        close += std::abs(r->Image->GetPixel(x, y) - picture.GetPixel(x, y)) <= 8 + 3 * c.noise;
      }
    EXPECT_GT(close, counted * 9 / 10) << c.tx;
  }
}

TEST(AlignCapture, SameResultForAnyWorkerCount) {
  const GrayImage picture = Texture(900, 700, 45, 3);
  const GrayImage tpl = *DownsampleArea(picture, 2);
  WarpParams w;
  w.Tx = -37;
  w.Ty = 21;
  w.ThetaDeg = 1.1;
  const GrayImage cap = ApplyWarp(picture, w, 0);
  const std::vector<AlignRoi> boxes = {{"a", 150, 150, 128, 128}, {"b", 600, 150, 128, 128},
                                       {"c", 150, 450, 128, 128}, {"d", 600, 450, 128, 128}};
  common::Result<CaptureAlignment> one, many;
  {
    common::ScopedWorkers s(1);
    one = AlignCapture(tpl, cap, boxes, 2, DefaultAlignConfig);
  }
  {
    common::ScopedWorkers s(6);
    many = AlignCapture(tpl, cap, boxes, 2, DefaultAlignConfig);
  }
  ASSERT_TRUE(one && many);
  ASSERT_TRUE(one->Usable);
  EXPECT_EQ(one->FullFit, many->FullFit);
  EXPECT_EQ(*one->Image, *many->Image);
  EXPECT_EQ(*one->NoData, *many->NoData);
}

TEST(AlignCapture, UnusableAndManualResults) {
  const GrayImage picture = Texture(800, 600, 42, 3);
  const GrayImage tpl = *DownsampleArea(picture, 2);
  const std::vector<AlignRoi> boxes = {{"a", 100, 100, 120, 120}, {"b", 560, 100, 120, 120},
                                       {"c", 100, 380, 120, 120}, {"d", 560, 380, 120, 120}};
  // A blank capture: nothing located, "ng", no error.
  auto blank = AlignCapture(tpl, Constant(800, 600, 50), boxes, 2, DefaultAlignConfig);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->Report.Level, "ng");
  EXPECT_FALSE(blank->Usable);
  EXPECT_EQ(blank->FullFit, Similarity{});
  EXPECT_FALSE(blank->Image);
  EXPECT_FALSE(blank->NoData);
  // One box blanked out: "manual", still usable.
  GrayImage cap = picture;
  for (int64_t y = 60; y < 260; ++y)
    for (int64_t x = 520; x < 720; ++x) cap.Data[y * 800 + x] = 50;
  auto manual = AlignCapture(tpl, cap, boxes, 2, DefaultAlignConfig);
  ASSERT_TRUE(manual);
  EXPECT_EQ(manual->Report.Level, "manual");
  EXPECT_TRUE(manual->Usable);
  EXPECT_TRUE(manual->Image);
}

// In a usable 100 x 80 result the 8-pixel border is no-data even where the pixels are valid,
// and so is every pixel the resampling could not fill.
TEST(AlignCapture, NoDataMaskHasTheBorder) {
  const GrayImage picture = Texture(100, 80, 43, 1.5);
  const GrayImage cap = ApplyWarp(picture, [] { WarpParams w; w.Tx = 2; return w; }(), 0);
  AlignConfig cfg = DefaultAlignConfig;
  cfg.SearchRadius = 6;
  cfg.PyramidFactor = 1;
  auto r = AlignCapture(picture, cap, {{"a", 15, 15, 30, 30}, {"b", 55, 35, 30, 30}}, 1, cfg);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->Usable) << r->Report.Level;
  const auto& nd = *r->NoData;
  ASSERT_EQ(nd.size(), 8000u);
  for (int64_t y = 0; y < 80; ++y)
    for (int64_t x = 0; x < 100; ++x) {
      const bool border = x < 8 || x >= 92 || y < 8 || y >= 72;
      // Columns 98 and 99 sample beyond the shifted capture: invalid, and border anyway.
      if (border) {
        ASSERT_EQ(nd[y * 100 + x], 1) << x << "," << y;
      } else {
        ASSERT_EQ(nd[y * 100 + x], 0) << x << "," << y;
      }
    }
}

TEST(FitToFullRes, MapsPixelCentres) {
  EXPECT_EQ(FitToFullRes(4, Similarity{}), Similarity{});
  const Similarity s{3.5, -2.25, 1.3, 1.01};
  EXPECT_EQ(FitToFullRes(1, s), s);
  EXPECT_EQ(FitToFullRes(0, s), s);
  for (int64_t f : {2, 3, 4}) {
    const Similarity full = FitToFullRes(f, s);
    const double h = (static_cast<double>(f) - 1) / 2;
    for (Point u : {Point{0, 0}, Point{100, 40}, Point{-7, 300}}) {
      const Point w = ApplySimilarity(s, u.X, u.Y);
      const Point p = ApplySimilarity(full, f * u.X + h, f * u.Y + h);
      EXPECT_NEAR(p.X, f * w.X + h, 1e-9);
      EXPECT_NEAR(p.Y, f * w.Y + h, 1e-9);
    }
  }
}

TEST(ReplicateNoData, FillsRowsThenColumns) {
  struct Case {
    const char* name;
    int64_t w, h;
    std::vector<uint8_t> pix, valid, want;
  } cases[] = {
      {"row: ties go left", 5, 1, {0, 10, 0, 40, 0}, {0, 1, 0, 1, 0}, {10, 10, 10, 40, 40}},
      {"nearer right", 5, 1, {0, 0, 0, 7, 9}, {0, 0, 0, 1, 1}, {7, 7, 7, 7, 9}},
      {"rows 0 and 3", 2, 4, {1, 2, 0, 0, 0, 0, 5, 6}, {1, 1, 0, 0, 0, 0, 1, 1}, {1, 2, 1, 2, 5, 6, 5, 6}},
      {"only row 2 of 5", 1, 5, {0, 0, 3, 0, 0}, {0, 0, 1, 0, 0}, {3, 3, 3, 3, 3}},
      {"rows 0 and 2: tie goes up", 1, 3, {4, 0, 8}, {1, 0, 1}, {4, 4, 8}},
      {"no data", 2, 2, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"short validity list", 3, 2, {1, 2, 3, 0, 0, 0}, {1, 1}, {1, 2, 2, 1, 2, 2}},
  };
  for (const auto& c : cases) {
    Realigned r{GrayImage(c.w, c.h, c.pix), c.valid};
    EXPECT_EQ(ReplicateNoData(r).Data, c.want) << c.name;
  }
  EXPECT_TRUE(ReplicateNoData(Realigned{}).Empty());
}

// The run-skipping fill against the plain nearest-pixel rule on random gaps.
TEST(ReplicateNoData, EqualsNearestPixelRule) {
  Rng rng(9);
  const int64_t W = 53, H = 31;
  Realigned r{testing::Texture(W, H, 44), std::vector<uint8_t>(W * H)};
  for (int64_t y = 0; y < H; ++y) {
    const bool empty = y % 7 == 3 || y == 0;
    for (int64_t x = 0; x < W; ++x) r.Valid[y * W + x] = !empty && rng.Uniform() < 0.7;
  }
  GrayImage want = r.Image;
  std::vector<bool> rowData(H);
  for (int64_t y = 0; y < H; ++y)
    for (int64_t x = 0; x < W; ++x) {
      if (r.Valid[y * W + x]) {
        rowData[y] = true;
        continue;
      }
      int64_t best = -1, dist = W + 1;
      for (int64_t k = 0; k < W; ++k) {  // ascending: the left one wins a tie
        if (r.Valid[y * W + k] && std::abs(k - x) < dist) {
          dist = std::abs(k - x);
          best = k;
        }
      }
      if (best >= 0) want.Data[y * W + x] = r.Image.Data[y * W + best];
    }
  GrayImage rows = want;
  for (int64_t y = 0; y < H; ++y) {
    if (rowData[y]) continue;
    for (int64_t d = 1; d < H; ++d) {
      const int64_t up = y - d, down = y + d;
      const int64_t src = up >= 0 && rowData[up] ? up : (down < H && rowData[down] ? down : -1);
      if (src < 0) continue;
      std::copy(want.Data.begin() + src * W, want.Data.begin() + src * W + W, rows.Data.begin() + y * W);
      break;
    }
  }
  EXPECT_EQ(ReplicateNoData(r), rows);
  EXPECT_EQ(ReplicateNoData(Realigned(r)), rows);
}

}  // namespace
}  // namespace quev::core
