// The in-process renderer: pair halves render once, good samples ignore the defects, and the
// frames are those the camera program makes of the description.
#include "app/studio/live_renderer.hpp"

#include <gtest/gtest.h>

#include "app/studio/capture_source.hpp"
#include "app/studio/studio_fixture_test.hpp"
#include "camera/render.hpp"

namespace quev::app::studio {
namespace {

using testing::BusyRecipe;
using testing::LitScene;
using testing::MetaOf;

TEST(LiveRenderer, PairHalvesRenderOnceAndAreHandedOutOnce) {
  auto scene = LitScene();
  struct Case {
    std::vector<std::string> kinds;
    uint64_t pairs;
  } cases[] = {
      {{"test", "golden"}, 1},
      {{"golden", "test"}, 1},
      {{"test", "test"}, 2},
      {{"test", "golden", "test"}, 2},
  };
  for (const auto& c : cases) {
    liveRenderer r(scene, BusyRecipe(*scene, false).Core());
    for (const auto& k : c.kinds) ASSERT_TRUE(r.render("red", k)) << k;
    EXPECT_EQ(r.PairRenders(), c.pairs) << ::testing::PrintToString(c.kinds);
  }
}

TEST(LiveRenderer, GoodIgnoresStrokesAndWarpAndKindsAreExact) {
  auto scene = LitScene();
  snap::Recipe busy = BusyRecipe(*scene, false);
  snap::Recipe plain = busy;
  plain.Defects.clear();
  plain.Warp.reset();
  liveRenderer a(scene, busy.Core()), b(scene, plain.Core());
  auto ga = a.render("RED", "good"), gb = b.render("red", "good");
  ASSERT_TRUE(ga && gb);
  EXPECT_EQ(*ga, *gb);
  EXPECT_EQ(a.PairRenders(), 0u);
  auto ta = a.render("red", "test"), tb = b.render("red", "test");
  EXPECT_NE(*ta, *tb);

  auto bad = a.render("red", "Test");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "unknown kind \"Test\"");
  EXPECT_FALSE(a.render("violet", "test"));
}

TEST(LiveRenderer, LocalFramesEqualTheCameraRenderOfTheDescription) {
  auto scene = LitScene();
  const snap::Meta meta = MetaOf(*scene, BusyRecipe(*scene));
  auto local = localFrames(scene, &meta, 0, {"test", "good"});
  ASSERT_TRUE(local) << local.error().Message();
  auto cam = camera::Render(scene.get(), {0}, true, meta.Recipe);
  ASSERT_TRUE(cam);
  EXPECT_EQ(local->at({0, "test"})->Data, cam->Frames.at({"red", "test"}).Pix);
  EXPECT_EQ(local->at({0, "good"})->Data, cam->Frames.at({"red", "good"}).Pix);
  // The product options of the recipe, not the scene's own.
  snap::Meta own = MetaOf(*scene, BusyRecipe(*scene, false));
  auto same = localFrames(scene, &own, 0, {"test"});
  EXPECT_NE(same->at({0, "test"})->Data, local->at({0, "test"})->Data);

  EXPECT_EQ(localFrames(scene, nullptr, 0, {"test"}).error().Message(), "snap: no description");
  EXPECT_EQ(localFrames(nullptr, &meta, 0, {"test"}).error().Message(), "snap: no scene");
}

}  // namespace
}  // namespace quev::app::studio
