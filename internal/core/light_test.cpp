#include "core/light.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <limits>

#include "common/parallel.hpp"
#include "core/material.hpp"
#include "core/render_fixtures_test.hpp"

namespace quev::core {
namespace {

using testing::BlockScene;
using testing::Flat;
using testing::NoiseImage;

TEST(MaterialMap, SizesMustMatch) {
  struct Case { int64_t mw, mh, sw, sh, ow, oh; } cases[] = {
      {4, 4, 4, 4, 4, 5}, {4, 4, 5, 4, 4, 4}, {3, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 16, 1},
  };
  for (const auto& c : cases) {
    auto r = BuildMaterialMap(GrayImage(c.mw, c.mh), GrayImage(c.sw, c.sh), GrayImage(c.ow, c.oh), 128);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "BuildMaterialMap: layer sizes must match");
  }
}

TEST(MaterialMap, MetalBeatsOpenBeatsSr) {
  struct Case { uint8_t metal, sr, open, want; } cases[] = {
      {128, 0, 128, kMaterialMetal}, {127, 127, 127, kMaterialBase}, {0, 200, 128, kMaterialOpen},
      {0, 128, 127, kMaterialSR},    {255, 255, 255, kMaterialMetal}, {127, 255, 0, kMaterialSR},
  };
  for (const auto& c : cases) {
    auto r = BuildMaterialMap(Flat(1, 1, c.metal), Flat(1, 1, c.sr), Flat(1, 1, c.open), 128);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0], c.want) << int(c.metal) << "," << int(c.sr) << "," << int(c.open);
  }
}

TEST(MaterialStats, AgreesWithPopulationDeviationUnderMask) {
  const int64_t w = 61, h = 37;
  GrayImage img = NoiseImage(w, h, 3);
  std::vector<uint8_t> mat(w * h);
  for (size_t i = 0; i < mat.size(); ++i) mat[i] = static_cast<uint8_t>((i * 7 / 13) % 3);  // no metal
  auto stats = MaterialStats(img, mat);
  ASSERT_TRUE(stats);
  cv::Mat m(static_cast<int>(h), static_cast<int>(w), CV_8UC1, img.Data.data());
  for (int k = 0; k < 3; ++k) {
    cv::Mat mask(static_cast<int>(h), static_cast<int>(w), CV_8UC1);
    for (size_t i = 0; i < mat.size(); ++i) mask.data[i] = mat[i] == k ? 255 : 0;
    cv::Scalar mean, sd;
    cv::meanStdDev(m, mean, sd, mask);
    EXPECT_EQ((*stats)[k].Count, cv::countNonZero(mask));
    EXPECT_NEAR((*stats)[k].Mean, mean[0], 1e-9);
    EXPECT_NEAR((*stats)[k].Std, sd[0], 1e-9);
  }
  EXPECT_EQ((*stats)[kMaterialMetal], (MaterialStat{0, 0, 0}));
  auto bad = MaterialStats(img, std::vector<uint8_t>(w * h - 1));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "MaterialStats: size mismatch");
}

TEST(LightScene, TextureFactorsAndSizeCheck) {
  // Base has mean 0 (factor 1); sr is 10, 10, 10, 50 (mean 20); open is 1 and 9 (mean 5).
  GrayImage med(4, 2, {0, 10, 10, 10, 50, 1, 9, 0});
  std::vector<uint8_t> mat = {0, 1, 1, 1, 1, 2, 2, 0};
  auto sc = NewLightScene(med, mat);
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->Width, 4);
  EXPECT_EQ(sc->Height, 2);
  EXPECT_EQ(sc->Material, mat);
  std::vector<float> want = {1, 0.5f, 0.5f, 0.5f, 2.5f, 0.2f, 1.8f, 1};
  EXPECT_EQ(sc->Texture, want);

  GrayImage bright(5, 1, {100, 0, 0, 0, 0});  // mean 20, 100 would be 5x
  auto clamped = NewLightScene(bright, std::vector<uint8_t>(5, kMaterialMetal));
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->Texture[0], 4.0f);

  auto bad = NewLightScene(med, std::vector<uint8_t>(9));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "NewLightScene: size mismatch");
}

TEST(Irradiance, LightsClampCrosstalkAndUnknownColours) {
  auto light = [](std::vector<LightChannel> ch) {
    LightSetting l = DefaultLightSetting();
    l.Channels = std::move(ch);
    return l;
  };
  struct Case {
    const char* name;
    LightSetting l;
    int ch;
    double want;
  } cases[] = {
      {"red 512 on red", light({{LightRed, 512, true}}), CameraRed, 0.5},
      {"red 512 on green", light({{LightRed, 512, true}}), CameraGreen, 0},
      {"2000 counts as 1024", light({{LightGreen, 2000, true}}), CameraGreen, 1},
      {"negative counts as 0", light({{LightGreen, -5, true}}), CameraGreen, 0},
      {"disabled counts nothing", light({{LightBlue, 1024, false}}), CameraBlue, 0},
      {"white adds to red", light({{LightWhite, 1024, true}}), CameraRed, 1},
      {"white adds to green", light({{LightRed, 256, true}, {LightWhite, 1024, true}}), CameraGreen, 1},
      {"white adds to blue", light({{LightBlue, 256, true}, {LightWhite, 1024, true}}), CameraBlue, 1.25},
      {"colour 4 lights nothing", light({{static_cast<LightColor>(4), 1024, true}}), CameraRed, 0},
      {"colour -1 lights nothing", light({{static_cast<LightColor>(-1), 1024, true}, {LightRed, 512, true}}),
       CameraRed, 0.5},
      {"huge colour lights nothing", light({{static_cast<LightColor>(1 << 30), 1024, true}}), CameraBlue, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Irradiance(c.l, c.ch), c.want) << c.name;

  LightSetting custom = light({{LightRed, 1024, true}, {LightBlue, 512, true}});
  CrosstalkTable t = kDefaultCrosstalk;
  t[LightRed] = {0.5, 0.25, 0};
  t[LightBlue] = {0.1, 0, 1};
  custom.Crosstalk = t;
  EXPECT_DOUBLE_EQ(Irradiance(custom, CameraRed), 0.5 + 0.05);
  EXPECT_DOUBLE_EQ(Irradiance(custom, CameraGreen), 0.25);
}

TEST(RenderChannel, CaptureLightOnSrAndFlatMaterials) {
  LightScene sc;
  sc.Width = 4;
  sc.Height = 1;
  sc.Material = {kMaterialBase, kMaterialSR, kMaterialOpen, kMaterialMetal};
  sc.Texture = {1, 1, 1, 1};
  // Green at 512: E 0.5; sr gain 0.5 * 0.35 * 255 = 44.625.
  EXPECT_EQ(RenderChannel(sc, DefaultCaptureLight(), CameraGreen).Data[1], 45);
  EXPECT_DOUBLE_EQ(NewChannelTransfer(DefaultCaptureLight(), CameraGreen).Gain[kMaterialSR], 44.625);

  LightSetting flat = DefaultCaptureLight();
  flat.TextureStrength = 0;
  LightScene varied = BlockScene(40, 12);
  GrayImage img = RenderChannel(varied, flat, CameraRed);
  for (size_t i = 0; i < img.Data.size(); ++i) {
    EXPECT_EQ(img.Data[i], ClampByte(0.5 * kDefaultReflectance[varied.Material[i]][0] * 255)) << i;
  }
}

// The row kernel must round exactly as ClampByte does, also past 0 and 255 and for NaN, and
// must not depend on the number of workers.
TEST(RenderChannel, MatchesLinearValueAndIgnoresWorkers) {
  LightScene sc = BlockScene(333, 101);
  struct Case { double gain, offset, strength; } cases[] = {
      {1, 0, 1}, {9, -300, 1.5}, {3, 0.5, -2}, {1, std::numeric_limits<double>::quiet_NaN(), 1},
      {std::numeric_limits<double>::infinity(), 0, 1},
  };
  for (const auto& c : cases) {
    LightSetting l = DefaultCaptureLight();
    l.Gain = c.gain;
    l.Offset = c.offset;
    l.TextureStrength = c.strength;
    for (int ch = 0; ch < 3; ++ch) {
      ChannelTransfer t = NewChannelTransfer(l, ch);
      GrayImage many = RenderChannel(sc, l, ch);
      GrayImage one;
      {
        common::ScopedWorkers w(1);
        one = RenderChannel(sc, l, ch);
      }
      ASSERT_EQ(many, one) << c.gain << " ch " << ch;
      ASSERT_EQ(many, RenderChannel(sc, l, ch));
      for (int64_t i = 0; i < sc.Width * sc.Height; ++i) {
        ASSERT_EQ(many.Data[i], ClampByte(LinearValue(t, sc, i))) << "pixel " << i << " gain " << c.gain;
      }
    }
  }
}

TEST(EstimateReflectance, RecoversReflectanceOfFlatRender) {
  LightScene sc = BlockScene(50, 20);
  LightSetting l = DefaultCaptureLight();
  l.TextureStrength = 0;
  for (int ch = 0; ch < 3; ++ch) {
    GrayImage img = RenderChannel(sc, l, ch);
    auto est = EstimateReflectance(img, sc, l, ch);
    ASSERT_TRUE(est);
    for (int m = 0; m < 4; ++m) {
      EXPECT_TRUE(est->Valid[m]);
      // Rounding to a byte moves the mean by at most half a grey level.
      EXPECT_NEAR(est->Value[m], l.Reflectance[m][ch], 0.5 / (0.5 * 255) + 1e-12) << m << " ch " << ch;
    }
  }
  LightSetting dark = l;
  for (auto& c : dark.Channels) c.Enable = false;
  auto none = EstimateReflectance(RenderChannel(sc, l, 0), sc, dark, 0);
  ASSERT_TRUE(none);
  for (int m = 0; m < 4; ++m) EXPECT_FALSE(none->Valid[m]);
  auto bad = EstimateReflectance(GrayImage(49, 20), sc, l, 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "EstimateReflectance: size mismatch");
}

TEST(MeasureGv, ClippingWindows) {
  GrayImage img(4, 3, {0, 10, 20, 255, 30, 40, 50, 60, 255, 70, 80, 90});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Rect r;
    Rect roi;
    int64_t pixels, min, max, low, high;
  } cases[] = {
      {{-20, 0, 5, 3}, {0, 0, 1, 3}, 3, 0, 255, 1, 1},        // entirely left: column 0 only
      {{1, 0, 0, 3}, {1, 0, 1, 3}, 3, 10, 70, 0, 0},          // width 0: one column
      {{0.5, 0.5, 1, 1}, {0, 0, 2, 2}, 4, 0, 40, 1, 0},       // fractional corners widen outwards
      {{nan, 1, 2, 1}, {0, 1, 1, 1}, 1, 30, 30, 0, 0},        // NaN start counts as 0
      {{2, 1, 1e9, 1e9}, {2, 1, 2, 2}, 4, 50, 90, 0, 0},      // clipped at the far edges
      {{10, 10, 5, 5}, {3, 2, 1, 1}, 1, 90, 90, 0, 0},        // beyond the image: last pixel
  };
  for (const auto& c : cases) {
    auto s = MeasureGv(img, c.r);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Roi, c.roi) << c.r.X << "," << c.r.Y;
    EXPECT_EQ(s->Pixels, c.pixels);
    EXPECT_EQ(s->Min, c.min);
    EXPECT_EQ(s->Max, c.max);
    EXPECT_EQ(s->SaturatedLow, c.low);
    EXPECT_EQ(s->SaturatedHigh, c.high);
    int64_t total = 0;
    for (auto n : s->Histogram) total += n;
    EXPECT_EQ(total, c.pixels);
  }
  auto one = MeasureGv(GrayImage(1, 1, {7}), Rect{0, 0, 10, 10});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Pixels, 1);
  EXPECT_EQ(one->Mean, 7);
  for (const GrayImage& e : {GrayImage(0, 3), GrayImage(3, 0)}) {
    auto r = MeasureGv(e, Rect{0, 0, 1, 1});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "MeasureGv: empty image");
  }
}

TEST(MeasureGv, AgreesWithPopulationDeviation) {
  GrayImage img = NoiseImage(97, 53, 11);
  Rect r{10.2, 5.7, 40.1, 30};
  auto s = MeasureGv(img, r);
  ASSERT_TRUE(s);
  cv::Mat m(53, 97, CV_8UC1, img.Data.data());
  cv::Mat mask = cv::Mat::zeros(53, 97, CV_8UC1);
  mask(cv::Rect(10, 5, 41, 31)).setTo(255);
  cv::Scalar mean, sd;
  cv::meanStdDev(m, mean, sd, mask);
  EXPECT_EQ(s->Pixels, 41 * 31);
  EXPECT_NEAR(s->Mean, mean[0], 1e-9);
  EXPECT_NEAR(s->Std, sd[0], 1e-9);
}

}  // namespace
}  // namespace quev::core
