#include "snap/scenario.hpp"

#include <gtest/gtest.h>

#include "snap/test_fixture.hpp"

namespace quev::snap {
namespace {

TEST(Scenario, DescriptionHoldsEnabledStrokesOnly) {
  Scenario s = testing::SampleScenario();
  // Strokes is the authority: what the recipe lists hold is replaced.
  s.Recipe.Defects.push_back(Defect{});
  s.Recipe.SceneStrokes.push_back(SceneStroke{});
  Meta m = s.Meta();
  EXPECT_EQ(m.Format, "quev-snap");
  EXPECT_EQ(m.Version, 1);
  EXPECT_EQ(m.Note, s.Note);
  EXPECT_EQ(m.Width, 64);
  EXPECT_EQ(m.Recipe.Defects, (std::vector<Defect>{*s.Strokes[0].GV, *s.Strokes[2].GV}));
  EXPECT_TRUE(m.Recipe.SceneStrokes.empty());
  EXPECT_TRUE(m.Images.empty());
  EXPECT_EQ(m.Recipe.Light, s.Recipe.Light);
  EXPECT_EQ(m.Recipe.Warp, s.Recipe.Warp);
  EXPECT_TRUE(m.Validate());
}

TEST(Scenario, FromMetaPutsDefectsBeforeSceneStrokes) {
  Meta m = testing::SampleMeta();
  m.Recipe.SceneStrokes.push_back(SceneStroke{0, 0, 1, 1, 1, 1, 1, 3, 0});
  Scenario s = ScenarioFromMeta(m);
  ASSERT_EQ(s.Strokes.size(), 4u);
  for (const auto& e : s.Strokes) {
    EXPECT_TRUE(e.Enabled);
    EXPECT_FALSE(e.Auto);
  }
  EXPECT_EQ(*s.Strokes[0].GV, m.Recipe.Defects[0]);
  EXPECT_EQ(*s.Strokes[1].GV, m.Recipe.Defects[1]);
  EXPECT_EQ(*s.Strokes[2].Scene, m.Recipe.SceneStrokes[0]);
  EXPECT_EQ(*s.Strokes[3].Scene, m.Recipe.SceneStrokes[1]);
  EXPECT_FALSE(s.Studio);
  Meta back = s.Meta();
  EXPECT_EQ(back.Recipe, m.Recipe);
  EXPECT_TRUE(back.Images.empty());
  Meta expect = m;
  expect.Images.clear();
  EXPECT_EQ(back, expect);
}

TEST(Scenario, ConversionsShareNothing) {
  Meta m = testing::SampleMeta();
  m.Recipe.Light.Crosstalk = Table{};
  Scenario s = ScenarioFromMeta(m);
  s.Recipe.Light.Channels[0].Value = -1;
  (*s.Recipe.Light.Crosstalk)[0][0] = 9;
  s.Recipe.Warp->Tx = 99;
  s.Strokes[1].GV->Points[0].X = 99;
  EXPECT_EQ(m.Recipe.Light.Channels[0].Value, 512);
  EXPECT_EQ((*m.Recipe.Light.Crosstalk)[0][0], 0);
  EXPECT_EQ(m.Recipe.Warp->Tx, 1.5);
  EXPECT_EQ(m.Recipe.Defects[1].Points[0].X, 1);

  const Scenario src = testing::SampleScenario();
  Meta out = src.Meta();
  out.Recipe.Light.Channels[0].Value = -1;
  out.Recipe.Warp->Tx = 99;
  out.Recipe.Defects[1].Points.clear();
  EXPECT_EQ(src, testing::SampleScenario());
}

}  // namespace
}  // namespace quev::snap
