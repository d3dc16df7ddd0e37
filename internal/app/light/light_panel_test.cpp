// The lighting page's place in the studio, its life cycle, its edits and its tables.
#include <gtest/gtest.h>

#include <limits>

#include "app/light/light_fixture_test.hpp"
#include "ui/labels.hpp"

namespace quev::app::light {
namespace {

using testing::BlockScene;
using testing::LightTest;

TEST_F(LightTest, FirstStudioTabForAdministrators) {
  ASSERT_FALSE(app->panels.empty());
  EXPECT_EQ(app->panels.front(), page);
  EXPECT_EQ(page->ID(), "light");
  EXPECT_EQ(page->Title(), "Light & GV");
  EXPECT_NE(dynamic_cast<PaletteHost*>(static_cast<Panel*>(page)), nullptr);
  app->SetRole(access::Role::Operator);
  EXPECT_FALSE(app->PageVisible("light"));
  SetLang("ko");
  EXPECT_EQ(T("light.roi", "x", "1", "y", "2", "w", "3", "h", "4"), "영역 1,2 3×4");
}

TEST_F(LightTest, ShownPageRendersAndMeasuresOnEveryLightChange) {
  app->Scene = BlockScene();
  page->Activate();
  EXPECT_EQ(Poll(), (std::vector<std::string>{"light-render", "light-measure"}));
  app->NotifyLightChanged();
  EXPECT_EQ(Poll(), (std::vector<std::string>{"light-render", "light-measure"}));
  page->Deactivate();
  app->NotifyLightChanged();
  EXPECT_TRUE(Poll().empty()) << "a hidden page waits for its next activation";
  EXPECT_EQ(rec->calls.lightChanged, 2);
  app->Scene.reset();
  page->Activate();
  page->requestEstimate();
  page->Selftest();
  EXPECT_TRUE(Poll().empty()) << "nothing without a model";
}

TEST_F(LightTest, SliderValueTicksTheChannelAndReflectanceClamps) {
  core::LightChannel& white = app->Light.Channels[3];
  ASSERT_FALSE(white.Enable);
  page->setChannelValue(3, 300);
  EXPECT_EQ(white.Value, 300);
  EXPECT_TRUE(white.Enable);
  page->setChannelValue(3, 0);
  EXPECT_EQ(white.Value, 0);
  EXPECT_TRUE(white.Enable) << "back to 0 leaves it on";
  page->setChannelValue(9, 5);  // no such channel

  const struct {
    double in, want;
  } cases[] = {{5, 2}, {-0.3, 0}, {1.25, 1.25}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    page->setReflectance(2, 1, c.in);
    EXPECT_EQ(app->Light.Reflectance[2][1], c.want) << c.in;
  }
  page->setReflectance(4, 0, 1);
  page->setReflectance(0, 3, 1);
  page->restoreReflectance();
  EXPECT_EQ(app->Light.Reflectance, (core::ReflectanceTable{{
                                        {0.05, 0.05, 0.05},
                                        {0.12, 0.35, 0.15},
                                        {0.50, 0.45, 0.35},
                                        {0.90, 0.70, 0.45},
                                    }}));
}

TEST_F(LightTest, NamesOfColoursChannelsAndMaterials) {
  const struct {
    int v;
    const char *colour, *channel, *material;
  } cases[] = {
      {0, "Red", "Red", "base"},      {1, "Green", "Green", "sr"}, {2, "Blue", "Blue", "open"},
      {3, "White", "Red", "metal"},   {4, "Red", "Red", "base"},   {-1, "Red", "Red", "metal"},
      {255, "Red", "Red", "metal"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lightColourName(static_cast<core::LightColor>(c.v)), c.colour) << c.v;
    EXPECT_EQ(channelName(c.v), c.channel) << c.v;
    EXPECT_EQ(materialName(c.v), c.material) << c.v;
  }
}

TEST_F(LightTest, StatisticsTableAndHistogramMark) {
  Load(BlockScene());
  app->Display = 3;
  page->requestMeasure();
  Poll();
  const auto rows = page->statsRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "Red");
  EXPECT_EQ(rows[1][0], "Green");
  EXPECT_EQ(rows[2][0], "Blue");
  const core::GvStats& g = page->stats[1].stats;
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Green", ui::F(2, g.Mean), ui::F(2, g.Std), std::to_string(g.Min),
                                               std::to_string(g.Max), "8000", std::to_string(g.SaturatedHigh),
                                               std::to_string(g.SaturatedLow)}));
  EXPECT_EQ(page->histogramMark(), -1) << "no marked bin while the display is RGB";

  app->Display = 0;
  const struct {
    double mean;
    int want;
  } marks[] = {{127.5, 128}, {127.49, 127}, {0.2, 0}, {254.6, 255}, {std::numeric_limits<double>::quiet_NaN(), -1}};
  for (const auto& m : marks) {
    page->stats = {{core::CameraRed, core::GvStats{.Mean = m.mean}}};
    EXPECT_EQ(page->histogramMark(), m.want) << m.mean;
  }
  page->stats.clear();
  EXPECT_EQ(page->histogramMark(), -1);
  EXPECT_TRUE(page->statsRows().empty());
}

TEST_F(LightTest, MaterialTableFromTheMedianStatistics) {
  Load(BlockScene());
  const auto rows = page->materialRows();
  ASSERT_EQ(rows.size(), 4u);
  const char* names[] = {"base", "sr", "open", "metal"};
  int64_t total = 0;
  for (size_t m = 0; m < 4; ++m) {
    const core::MaterialStat& st = app->Scene->Stats[m];
    EXPECT_EQ(rows[m], (std::vector<std::string>{names[m], std::to_string(st.Count), ui::F(2, st.Mean)}));
    total += st.Count;
  }
  EXPECT_EQ(total, 8000);
}

}  // namespace
}  // namespace quev::app::light
