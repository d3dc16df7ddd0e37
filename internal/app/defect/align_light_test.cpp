// The alignment template's light and the flat-image test.
#include "app/defect/align_light.hpp"

#include <gtest/gtest.h>

namespace quev::app::defect {
namespace {

core::GrayImage Filled(int64_t w, int64_t h, uint8_t v) {
  core::GrayImage img(w, h);
  std::fill(img.Data.begin(), img.Data.end(), v);
  return img;
}

TEST(ImageFlat, NeedsAtLeastThreeGreyLevelsBetweenTheFifthAndNinetyFifthPercentile) {
  auto halves = [](uint8_t a, uint8_t b) {
    core::GrayImage img = Filled(100, 100, a);
    std::fill(img.Data.begin() + 5000, img.Data.end(), b);
    return img;
  };
  auto bright = Filled(1000, 1000, 0);
  bright.Data[123456] = 255;
  auto everyFourth = [](int64_t w, int64_t h) {
    core::GrayImage img = Filled(w, h, 255);
    for (size_t i = 0; i < img.Data.size(); i += 4) img.Data[i] = 0;
    return img;
  };
  auto shortData = Filled(10, 10, 0);
  shortData.Data.resize(99);
  for (size_t i = 0; i < shortData.Data.size(); ++i) shortData.Data[i] = static_cast<uint8_t>(i * 2);
  struct Case {
    const char* name;
    core::GrayImage img;
    bool flat;
  } cases[] = {
      {"all black", Filled(64, 64, 0), true},
      {"one bright pixel in a million", bright, true},
      {"halves 100 and 103", halves(100, 103), false},
      {"halves 100 and 102", halves(100, 102), true},
      // 4,194,304 pixels: every 4th sampled, all of them 0.
      {"2048 x 2048, step 4", everyFourth(2048, 2048), true},
      // 2,000,000 pixels: 2,000,000 >> 20 is 1, every pixel sampled.
      {"2000 x 1000, step 1", everyFourth(2000, 1000), false},
      {"fewer bytes than pixels", shortData, true},
      {"no size", core::GrayImage{}, true},
      {"1 x 1", Filled(1, 1, 77), true},
  };
  for (const auto& c : cases) EXPECT_EQ(imageFlat(&c.img), c.flat) << c.name;
  EXPECT_TRUE(imageFlat(nullptr));
}

TEST(ImageFlat, PercentilesCountSamplesFromBlack) {
  std::array<int64_t, 256> hist{};
  hist[10] = 94;
  hist[200] = 6;
  EXPECT_EQ(histPercentile(hist, 100, 5), 10);
  EXPECT_EQ(histPercentile(hist, 100, 95), 200);
  EXPECT_EQ(histPercentile(hist, 100, 94), 10);
  EXPECT_EQ(histPercentile(hist, 0, 50), 10);  // the need is at least one sample
  std::array<int64_t, 256> none{};
  EXPECT_EQ(histPercentile(none, 10, 50), 255);
}

TEST(AlignTemplateLight, TakesTheDescriptionsLightOnlyWhenItHasOne) {
  core::LightSetting app = core::DefaultCaptureLight();
  snap::Meta withLight;
  withLight.Recipe.Light.Channels = {{1, 700, true}};
  withLight.Recipe.Light.Gain = 2;
  snap::Meta noLight;
  snap::Meta badColour = withLight;
  badColour.Recipe.Light.Channels = {{7, 500, true}};

  auto fromApp = alignTemplateLight(nullptr, app);
  ASSERT_TRUE(fromApp);
  EXPECT_EQ(*fromApp, app);
  auto fromEmpty = alignTemplateLight(&noLight, app);
  ASSERT_TRUE(fromEmpty);
  EXPECT_EQ(*fromEmpty, app);
  auto fromMeta = alignTemplateLight(&withLight, app);
  ASSERT_TRUE(fromMeta);
  EXPECT_EQ(*fromMeta, withLight.Recipe.Core().Light);
  EXPECT_EQ(fromMeta->Channels, (std::vector<core::LightChannel>{{core::LightGreen, 700, true}}));
  // The renderer lights nothing for colour 7: a black template would read as a light that is off.
  auto bad = alignTemplateLight(&badColour, app);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "snap: light channel 0: unknown color 7");
}

}  // namespace
}  // namespace quev::app::defect
