// The virtual product section: product variation edits, the one rebuild per frame, automatic
// specks and the outlines switch.
#include <cmath>

#include <gtest/gtest.h>

#include "app/defect/section_fixture_test.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::MakeScene;
using testing::ProductScene;

class VirtualTest : public testing::SectionTest {
 protected:
  CountingPanel& Studio(std::shared_ptr<const model::Scene> scene = ProductScene()) {
    CountingPanel& p = Make("studio", std::move(scene));
    draw = [&p] { return p.drawVirtualSection(); };
    return p;
  }
  // Applies the finished jobs until none is left; how many "product" results were applied.
  int Drain() {
    int n = 0;
    for (int i = 0; i < 10; ++i)
      for (const JobTiming& t : app->Jobs.Poll()) n += t.Key == "product";
    return n;
  }
  std::function<bool()> draw;
};

std::array<double, 4> Lengths(const core::ProductOptions& o) {
  return {o.Materials[0].Length, o.Materials[1].Length, o.Materials[2].Length, o.Materials[3].Length};
}

TEST_F(VirtualTest, NewBoardWalksTheSeedsAndResetKeepsThePressCount) {
  CountingPanel& p = Studio();
  ASSERT_EQ(p.productOpts.Seed, 1u);
  EXPECT_TRUE(Press(draw, "##btn-virt-newboard"));
  EXPECT_EQ(p.productOpts.Seed, 7951u);
  Press(draw, "##btn-virt-newboard");
  EXPECT_EQ(p.productOpts.Seed, 2346u);
  Press(draw, "##btn-virt-newboard");
  EXPECT_EQ(p.productOpts.Seed, 6493u);

  p.productOpts.Strength = 2;
  p.productOpts.Enabled = false;
  p.productLenScale = 3;
  for (auto& m : p.productOpts.Materials) m.Length = 7;
  EXPECT_TRUE(Press(draw, "##btn-virt-reset"));
  EXPECT_EQ(p.productOpts, core::DefaultProductOptions());
  EXPECT_EQ(p.productLenScale, 1);
  EXPECT_EQ(p.productDraw, 3);
  Press(draw, "##btn-virt-newboard");
  EXPECT_EQ(p.productOpts.Seed, (4 * 7919 + 31) % 9999 + 1);

  // A reset after two presses: the third press of that page continues from the kept count.
  CountingPanel& q = Studio();
  Press(draw, "##btn-virt-newboard");
  Press(draw, "##btn-virt-newboard");
  Press(draw, "##btn-virt-reset");
  EXPECT_EQ(Lengths(q.productOpts), (std::array<double, 4>{32, 24, 32, 20}));
  Press(draw, "##btn-virt-newboard");
  EXPECT_EQ(q.productOpts.Seed, 3791u);
  // The first press's rebuild, then the last press's, which waited behind it.
  EXPECT_EQ(Drain(), 2);
  EXPECT_EQ(app->Scene->Product, q.productOpts);
}

TEST_F(VirtualTest, TheLengthScaleSetsEveryLengthFromTheDefaultsAndLeavesTheRest) {
  const struct {
    const char* typed;
    double scale;
    std::array<double, 4> lengths;
  } cases[] = {
      {"2", 2, {64, 48, 64, 40}},
      {"9", 4, {128, 96, 128, 80}},  // typed values clamp to the range
      {"0.25", 0.25, {8, 6, 8, 5}},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Studio();
    for (auto& m : p.productOpts.Materials) {
      m.Length = 3;
      m.Sigma = 0.5;
      m.Grain = 0.25;
    }
    p.productOpts.Seed = 77;
    p.productOpts.Strength = 1.5;
    EXPECT_TRUE(TypeInto(draw, "virt-length", c.typed)) << c.typed;
    EXPECT_EQ(p.productLenScale, c.scale) << c.typed;
    EXPECT_EQ(Lengths(p.productOpts), c.lengths) << c.typed;
    for (const auto& m : p.productOpts.Materials) {
      EXPECT_EQ(m.Sigma, 0.5) << c.typed;
      EXPECT_EQ(m.Grain, 0.25) << c.typed;
    }
    EXPECT_EQ(p.productOpts.Seed, 77u) << c.typed;
    EXPECT_EQ(p.productOpts.Strength, 1.5) << c.typed;
    EXPECT_EQ(Drain(), 1) << c.typed;
    EXPECT_EQ(app->Scene->Product, p.productOpts) << c.typed;
  }
}

TEST_F(VirtualTest, TwoControlsInOneFrameRebuildTheSceneOnce) {
  CountingPanel& p = Studio();
  const float y = RowOf(draw, "##tb-virt-strength", TrackX(0.5));
  ASSERT_GT(y, 0);
  ctx.MouseMove(TrackX(0.5), y);
  ctx.MouseButton(0, true);
  EXPECT_TRUE(Frame(draw, "##btn-virt-reset"));  // the mouse takes the strength
  EXPECT_EQ(Drain(), 1);
  const uint64_t rev = p.renderRev;
  // Next frame the held strength moves and Reset is pressed.
  ctx.MouseMove(TrackX(0.9), y);
  EXPECT_TRUE(Frame(draw));
  ctx.MouseButton(0, false);
  Frame(draw);
  EXPECT_EQ(p.productOpts, core::DefaultProductOptions());
  EXPECT_EQ(Drain(), 1);
  EXPECT_EQ(p.renderRev, rev + 1);
  EXPECT_EQ(app->Scene->Product, core::DefaultProductOptions());
}

TEST_F(VirtualTest, DraggingTheStrengthKeepsOneJobRunningAndOneWaiting) {
  CountingPanel& p = Studio();
  const uint64_t rev = p.renderRev;
  // Without the frame loop's polling every frame's request waits behind the one running job.
  // The library reads the mouse in whole pixels: one a frame, so 60 moves fit the track beside
  // the section's widened label column.
  const float x0 = std::floor(TrackX(0.02, TrackLeft(draw, "virt-strength")));
  Hold(draw, "virt-strength", x0);
  int moved = 0;
  for (int i = 1; i <= 60; ++i) moved += Hold(draw, "virt-strength", x0 + i);
  EXPECT_EQ(moved, 60);
  EXPECT_TRUE(app->Jobs.Busy("product"));
  EXPECT_EQ(Drain(), 2);  // the first request, then the last
  EXPECT_EQ(p.renderRev, rev + 2);
  EXPECT_EQ(app->Scene->Product, p.productOpts);

  // With it, each frame applies the previous frame's result once.
  const uint64_t rev2 = p.renderRev;
  int applied = 0;
  for (int i = 1; i <= 60; ++i) {
    applied += Drain();
    moved += Hold(draw, "virt-strength", x0 + 60 - i);
  }
  applied += Drain();
  EXPECT_EQ(moved, 120);
  EXPECT_EQ(applied, 60);
  EXPECT_EQ(p.renderRev, rev2 + 60);
  EXPECT_EQ(app->Scene->Product, p.productOpts);
}

TEST_F(VirtualTest, WithoutAModelTheOptionsStayInThePage) {
  CountingPanel& p = Studio(nullptr);
  app->hint = "";
  EXPECT_TRUE(Press(draw, "##btn-virt-newboard"));
  EXPECT_TRUE(Press(draw, "###chk-virt-enable"));
  EXPECT_EQ(p.productOpts.Seed, 7951u);
  EXPECT_FALSE(p.productOpts.Enabled);
  EXPECT_FALSE(app->Jobs.Busy("product"));
  EXPECT_EQ(app->hint, "");
}

TEST_F(VirtualTest, ARebuildThatFailsKeepsTheSceneAndSaysWhy) {
  CountingPanel& p = Studio(MakeScene(100, 100));  // no median to rebuild from
  const auto before = app->Scene;
  const uint64_t rev = p.renderRev;
  Press(draw, "##btn-virt-newboard");
  Drain();
  EXPECT_EQ(app->Scene, before);
  EXPECT_EQ(p.renderRev, rev);
  EXPECT_TRUE(app->hint.starts_with("Error: ")) << app->hint;
}

TEST_F(VirtualTest, SpeckSettingsWaitForRegenerateAndTheOutlinesSwitchStartsNothing) {
  CountingPanel& p = Studio(ProductScene(MakeScene(200, 200, core::kMaterialBase, core::kMaterialSR, 20, 20, 179, 179)));
  p.addAutoDefects();
  const auto before = p.gvStrokes();
  ASSERT_FALSE(before.empty());
  const uint64_t rev = p.renderRev;

  EXPECT_FALSE(TypeInto(draw, "virt-autoseed", "123"));
  EXPECT_FALSE(TypeInto(draw, "virt-autocount", "3"));
  EXPECT_EQ(p.autoSeed, 123u);
  EXPECT_EQ(p.autoCount, 3);
  EXPECT_FALSE(Press(draw, "###chk-virt-marks"));
  EXPECT_FALSE(p.showMarks);
  EXPECT_EQ(p.gvStrokes(), before);
  EXPECT_EQ(p.renderRev, rev);
  EXPECT_FALSE(app->Jobs.Busy("product"));

  EXPECT_TRUE(Press(draw, "##btn-virt-autoregen"));
  const model::Scene& s = *app->Scene;
  EXPECT_EQ(p.gvStrokes(), core::DefaultTinyDefects(s.Material, s.W, s.H, 3, 123, 6));
  EXPECT_EQ(p.renderRev, rev + 2);  // removed, then added

  TypeInto(draw, "virt-autocount", "0");
  EXPECT_TRUE(Press(draw, "##btn-virt-autoregen"));
  EXPECT_TRUE(p.strokes.empty());
  EXPECT_EQ(p.renderRev, rev + 3);
  EXPECT_FALSE(app->Jobs.Busy("product"));
}

TEST_F(VirtualTest, RemoveKeepsEveryOtherStrokeInOrderAndDropsASelectedSpeck) {
  CountingPanel& p = Studio(ProductScene(MakeScene(200, 200, core::kMaterialBase, core::kMaterialSR, 20, 20, 179, 179)));
  auto hand = std::make_shared<core::DefectStroke>(core::DefectStroke{.X = 30, .Y = 30, .Radius = 3});
  auto scene = std::make_shared<core::SceneStroke>();
  p.strokes.push_back({hand, nullptr, false, false});
  p.addAutoDefects();
  p.generateRandom(4, 2);
  p.strokes.push_back({nullptr, scene, false, false});
  p.addAutoDefects();
  ASSERT_GT(p.strokes.size(), 4u);
  const auto random1 = p.strokes[1].gv;
  const auto random2 = p.strokes[2].gv;
  p.sel.set = {hand, p.strokes.back().gv};
  const uint64_t rev = p.renderRev;

  EXPECT_TRUE(Press(draw, "##btn-virt-autoremove"));
  ASSERT_EQ(p.strokes.size(), 4u);
  EXPECT_EQ(p.strokes[0].gv, hand);
  EXPECT_FALSE(p.strokes[0].enabled);
  EXPECT_EQ(p.strokes[1].gv, random1);
  EXPECT_EQ(p.strokes[2].gv, random2);
  EXPECT_EQ(p.strokes[3].scene, scene);
  EXPECT_FALSE(p.strokes[3].enabled);
  EXPECT_EQ(p.sel.set, (std::set<std::shared_ptr<core::DefectStroke>>{hand}));
  EXPECT_EQ(p.renderRev, rev + 1);
}

}  // namespace
}  // namespace quev::app::defect
