// The automatic tiny defects a model load adds, in both programs, and the inspection defaults.
#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

TEST_F(DefectTest, AModelLoadAddsTheSeededSpecksInBothProgramsAndFewerWhereSrIsScarce) {
  const struct {
    const char* name;
    const char* profile;
    std::shared_ptr<const model::Scene> scene;
    size_t min, max;
  } cases[] = {
      {"studio", "studio", MakeScene(200, 200, core::kMaterialBase, core::kMaterialSR, 20, 20, 179, 179), 10, 10},
      {"teach", "teach", MakeScene(200, 200, core::kMaterialBase, core::kMaterialSR, 20, 20, 179, 179), 10, 10},
      {"a small sr block", "studio", MakeScene(200, 200, core::kMaterialMetal, core::kMaterialSR, 80, 80, 109, 109), 1, 9},
      {"no sr", "studio", MakeScene(200, 200, core::kMaterialMetal), 0, 0},
  };
  for (const auto& c : cases) {
    auto& p = Make(c.profile, c.scene);
    const uint64_t rev = p.renderRev;
    p.ModelLoaded();
    const model::Scene& s = *c.scene;
    const auto want = core::DefaultTinyDefects(s.Material, s.W, s.H, 10, 7, 6);
    EXPECT_GE(want.size(), c.min) << c.name;
    EXPECT_LE(want.size(), c.max) << c.name;
    ASSERT_EQ(p.strokes.size(), want.size()) << c.name;
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_TRUE(p.strokes[i].gv) << c.name;
      EXPECT_EQ(*p.strokes[i].gv, want[i]) << c.name << " " << i;
      EXPECT_TRUE(p.strokes[i].enabled && p.strokes[i].isAuto) << c.name << " " << i;
    }
    EXPECT_GT(p.renderRev, rev) << c.name;
  }
}

TEST_F(DefectTest, TheDefaultsDifferFromTheEnginesOnlyInMarginRadiusAndLocalBackground) {
  inspect::Params want = inspect::DefaultParams();
  want.EdgeMargin = 6;
  want.BackgroundRadius = 2;
  for (size_t m : {size_t{core::kMaterialBase}, size_t{core::kMaterialSR}, size_t{2}})
    want.Materials[m].LocalBackground = false;
  EXPECT_EQ(newInspectParams(), want);
  EXPECT_TRUE(newInspectParams().Validate());
}

TEST_F(DefectTest, FreshParametersFollowTheProfileEvenWithTheTeachBoardPresent) {
  // The studio page made after the teach profile built its golden board still gets margin 6.
  auto& teach = Make("teach");
  Board();
  EXPECT_EQ(teach.freshParams().EdgeMargin, 0);
  CountingPanel studio(*app, defectModeSynth);
  EXPECT_EQ(studio.freshParams().EdgeMargin, 6);
  studio.ModelLoaded();
  for (const auto& set : studio.inspectParams) EXPECT_EQ(set.EdgeMargin, 6);
  studio.inspectParams[0].EdgeMargin = 1;
  studio.resetInspect();
  EXPECT_EQ(studio.inspectParams[0].EdgeMargin, 6);
}

}  // namespace
}  // namespace quev::app::defect
