// The lighting page's jobs: what the render shows, what a measurement holds, estimates, and
// results that arrive when they no longer fit.
#include <gtest/gtest.h>

#include <limits>

#include "app/light/light_fixture_test.hpp"
#include "app/light/light_rect.hpp"
#include "common/parallel.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::light {
namespace {

using testing::BlockScene;
using testing::LightTest;
using testing::MakeScene;

TEST_F(LightTest, RenderShowsTheDisplayedChannelOrTheMaterialMap) {
  const auto scene = BlockScene();
  app->Light.Channels[1].Value = 300;  // unequal channels, so a wrong channel shows
  app->Light.Channels[2].Value = 900;
  const core::LightSetting& l = app->Light;
  auto grey = [&](int ch) { return ui::PackGray(core::RenderChannel(scene->Light, l, ch)); };
  const struct {
    int display;
    bool material;
    ui::RGBABuffer want;
  } cases[] = {
      {0, false, grey(0)},
      {1, false, grey(1)},
      {2, false, grey(2)},
      {3, false,
       ui::PackRGB(core::RenderChannel(scene->Light, l, 0), core::RenderChannel(scene->Light, l, 1),
                   core::RenderChannel(scene->Light, l, 2))},
      {2, true, ui::PackMaterial(scene->Material)},
  };
  for (const auto& c : cases) {
    app->Display = c.display;
    app->ShowMaterial = c.material;
    Load(scene);
    const auto* shown = Shown();
    ASSERT_NE(shown, nullptr) << c.display;
    EXPECT_EQ(shown->W, 100);
    EXPECT_EQ(shown->H, 80);
    EXPECT_TRUE(shown->Pix == c.want) << "display " << c.display << " material " << c.material;
  }
}

TEST_F(LightTest, MeasurementEqualsTheFullRenderOverTheClampedBox) {
  const auto scene = BlockScene();
  app->Light.Channels[0].Value = 1024;
  app->Light.Gain = 2.5;  // saturates the metal, so both saturation counts matter
  app->Light.Offset = -20;
  Load(scene);
    // Inside, across the edge, outside, taller than a strip, and the whole picture.
  const core::Rect boxes[] = {{12.3, 8.7, 30.2, 20.9}, {-15, 60, 40, 50}, {150, -30, 10, 10}, {1, 1, 98, 78},
                             {0, 0, 100, 80}};
  for (int display : {0, 2, 3}) {
    app->Display = display;
    for (const core::Rect& box : boxes) {
      page->measure = box;
      page->requestMeasure();
      Poll();
      const std::vector<int> want = display == 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{display};
      ASSERT_EQ(page->stats.size(), want.size()) << display;
      const pixelRect r = clampRect(100, 80, box);
      const core::Rect clamped{double(r.X), double(r.Y), double(r.W), double(r.H)};
      for (size_t i = 0; i < want.size(); ++i) {
        const channelStat& got = page->stats[i];
        EXPECT_EQ(got.ch, want[i]);
        const core::GvStats w = core::MeasureGv(core::RenderChannel(scene->Light, app->Light, want[i]), box).value();
        EXPECT_EQ(got.stats.Roi, clamped) << box.X << "," << box.Y;
        EXPECT_EQ(got.stats.Roi, w.Roi);
        EXPECT_EQ(got.stats.Mean, w.Mean);
        EXPECT_EQ(got.stats.Std, w.Std);
        EXPECT_EQ(got.stats.Min, w.Min);
        EXPECT_EQ(got.stats.Max, w.Max);
        EXPECT_EQ(got.stats.Pixels, w.Pixels);
        EXPECT_EQ(got.stats.Histogram, w.Histogram);
        EXPECT_EQ(got.stats.SaturatedHigh, w.SaturatedHigh);
        EXPECT_EQ(got.stats.SaturatedLow, w.SaturatedLow);
      }
    }
  }
  page->measure = core::Rect{0, 0, 100, 80};
  page->requestMeasure();
  Poll();
  EXPECT_GT(page->stats[0].stats.SaturatedHigh, 0);
  EXPECT_GT(page->stats[0].stats.SaturatedLow, 0);
}

TEST_F(LightTest, ResultsDoNotDependOnTheWorkerCount) {
  // A box large enough to spread its strips over the workers.
  const auto scene = MakeScene(
      1200, 900, [](int64_t x, int64_t y) { return static_cast<uint8_t>((x * 31 + y * 17) % 256); },
      [](int64_t x, int64_t y) { return static_cast<uint8_t>((x / 13 + y / 11) % 4); });
  const core::Rect box{3, 2, 1190, 890};
  ASSERT_GE(int64_t(1190) * 890, kParallelBoxPixels);
  app->Display = 3;
  std::vector<uint8_t> pictures[2];
  std::vector<channelStat> measured[2];
  for (int run = 0; run < 2; ++run) {
    common::ScopedWorkers workers(run == 0 ? 1 : 5);
    Load(scene);
    page->measure = box;
    page->requestMeasure();
    Poll();
    pictures[run] = Shown()->Pix;
    measured[run] = page->stats;
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
  ASSERT_EQ(measured[0].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const core::GvStats w = core::MeasureGv(core::RenderChannel(scene->Light, app->Light, int(i)), box).value();
    for (const auto& m : measured) {
      EXPECT_EQ(m[i].stats.Histogram, w.Histogram) << i;
      EXPECT_EQ(m[i].stats.Mean, w.Mean) << i;
      EXPECT_EQ(m[i].stats.Std, w.Std) << i;
    }
  }
}

TEST(RenderBox, BoxesOutsideTheSceneRenderNothing) {
  core::LightScene ls;
  ls.Width = 4;
  ls.Height = 3;
  ls.Material.assign(12, 3);
  ls.Texture.assign(12, 1.0f);
  const core::CameraChannel rg[] = {core::CameraRed, core::CameraGreen};
  const core::LightSetting light = core::DefaultCaptureLight();
  for (const pixelRect& r : {pixelRect{3, 0, 2, 1}, pixelRect{0, 0, 0, 3}, pixelRect{-1, 0, 1, 1}}) {
    const auto images = renderBox(ls, light, rg, r);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_TRUE(images[0].Empty() && images[1].Empty()) << r.X << "," << r.Y << " " << r.W << "x" << r.H;
    EXPECT_TRUE(measureBox(ls, light, rg, r).empty()) << "a failed measurement is left out";
  }
  const auto inside = renderBox(ls, light, rg, {1, 1, 3, 2});
  EXPECT_EQ(inside[0].Data, std::vector<uint8_t>(6, core::RenderChannel(ls, light, 0).Data[0]));
}

// Empties the RGBA pool, so that a buffer handed back is seen.
void DrainPool() {
  while (ui::RGBAPool().Size() > 0) (void)ui::GetRGBA(1);
}

TEST_F(LightTest, RenderFinishedWhileHiddenIsDroppedButMeasurementKept) {
  Load(BlockScene());
  app->Viewer->Clear();
  page->stats.clear();
  DrainPool();
  page->measure = core::Rect{10, 10, 5, 5};
  page->requestRender();
  page->requestMeasure();
  page->Deactivate();  // the tab changes before the results are applied
  EXPECT_EQ(Poll(), (std::vector<std::string>{"light-render", "light-measure"}));
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(ui::RGBAPool().Size(), 1u) << "the dropped picture's buffer goes back";
  ASSERT_EQ(page->stats.size(), 1u);
  EXPECT_EQ(page->stats[0].stats.Pixels, 25);
}

TEST_F(LightTest, ResultsForAReplacedSceneAreDropped) {
  Load(BlockScene());
  app->Viewer->Clear();
  page->stats.clear();
  const core::LightSetting before = app->Light;
  page->requestRender();
  page->requestMeasure();
  page->requestEstimate();
  app->Scene = BlockScene();  // an equal model, but another load
  Poll();
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_TRUE(page->stats.empty());
  EXPECT_EQ(app->Light, before);
  EXPECT_EQ(rec->calls.lightChanged, 0);
  EXPECT_EQ(app->hint, "");
}

TEST_F(LightTest, EstimateClampsStoresOnlyEstimatedMaterialsOfTheChannel) {
  // base 50, sr 5, metal 20 and no open pixels; light: red 512 on, gain 0.1, offset 10, so a
  // grey g estimates (g - 10) / 12.75.
  const auto scene = MakeScene(
      4, 3, [](int64_t x, int64_t) { return static_cast<uint8_t>(x < 2 ? 50 : x == 2 ? 5 : 20); },
      [](int64_t x, int64_t) { return static_cast<uint8_t>(x < 2 ? 0 : x == 2 ? 1 : 3); });
  for (int display : {0, 3}) {  // the composite estimates red
    app->Light = core::DefaultCaptureLight();
    app->Light.Gain = 0.1;
    app->Light.Offset = 10;
    app->Display = display;
    Load(scene);
    rec->calls.lightChanged = 0;
    core::ReflectanceTable want = app->Light.Reflectance;
    want[0][0] = 2;                 // 3.14 stored as 2
    want[1][0] = 0;                 // -0.39 stored as 0
    want[3][0] = 10.0 / 12.75;      // metal as estimated; open had no pixels and stays
    page->requestEstimate();
    EXPECT_EQ(Poll(), (std::vector<std::string>{"light-estimate", "light-render", "light-measure"})) << display;
    for (int m = 0; m < 4; ++m)
      for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(app->Light.Reflectance[m][c], want[m][c]) << m << "," << c;
    EXPECT_EQ(rec->calls.lightChanged, 1);
  }
}

TEST_F(LightTest, EstimateOfAMismatchedMedianOnlySetsTheHint) {
  auto bad = std::make_shared<model::Scene>(*BlockScene());
  bad->Median = core::GrayImage(50, 80);
  Load(bad);
  rec->calls.lightChanged = 0;
  const core::LightSetting before = app->Light;
  page->requestEstimate();
  Poll();
  EXPECT_EQ(app->hint, "Error: EstimateReflectance: size mismatch");
  EXPECT_EQ(app->Light, before);
  EXPECT_EQ(rec->calls.lightChanged, 0);
}

TEST_F(LightTest, JobsWorkOnACopyOfTheLight) {
  // The threaded runner: the page edits the light while the workers run.
  app.reset();
  app = NewApp(std::nullopt, "", "light", "studio", Jobs::Mode::Threaded);
  page = dynamic_cast<LightPanel*>(app->panelByID("light"));
  app->Scene = BlockScene();
  page->Activate();
  page->measure = core::Rect{0, 0, 100, 80};
  for (int i = 0; i < 20; ++i) {
    app->Light.Channels.push_back({core::LightWhite, double(i), true});
    app->Light.Channels.pop_back();
    app->Light.Gain = 1 + i * 0.1;
    page->requestMeasure();
    page->requestRender();
  }
  while (app->Jobs.AnyBusy()) app->Jobs.Poll();
  page->requestMeasure();
  while (app->Jobs.AnyBusy()) app->Jobs.Poll();
  ASSERT_EQ(page->stats.size(), 1u);
  const core::GvStats w = core::MeasureGv(core::RenderChannel(app->Scene->Light, app->Light, 0), {0, 0, 100, 80}).value();
  EXPECT_EQ(page->stats[0].stats.Histogram, w.Histogram);
}

}  // namespace
}  // namespace quev::app::light
