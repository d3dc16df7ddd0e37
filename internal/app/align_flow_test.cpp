// The shared alignment-box state: arming, edits that disarm, revisions and snapshots.
#include "app/align_flow.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/package.hpp"

namespace quev::app {
namespace {

std::shared_ptr<const model::Scene> SceneWithBoxes(size_t n) {
  auto s = std::make_shared<model::Scene>();
  s->W = s->H = 100;
  for (size_t i = 0; i < n; ++i) s->MachineRois.push_back({std::string(1, static_cast<char>('A' + i)), 10.0 * i, 5, 8, 8});
  return s;
}

TEST(AlignFlow, ArmNeedsASceneAndTwoBoxes) {
  struct Case {
    const char* name;
    std::shared_ptr<const model::Scene> scene;
    bool want;
  } cases[] = {
      {"no scene", nullptr, false},
      {"one box", SceneWithBoxes(1), false},
      {"two boxes", SceneWithBoxes(2), true},
  };
  for (const auto& c : cases) {
    AlignFlow f;
    f.modelLoaded(c.scene);
    const int rev = f.Rev;
    EXPECT_EQ(f.Arm(), c.want) << c.name;
    EXPECT_EQ(f.Armed, c.want) << c.name;
    EXPECT_EQ(f.Rev, rev + (c.want ? 1 : 0)) << c.name;
    if (c.want) {
      EXPECT_TRUE(f.Arm()) << c.name;  // arming again is a new confirmation
      EXPECT_EQ(f.Rev, rev + 2) << c.name;
    }
  }
}

TEST(AlignFlow, EditsDisarmAndRaiseTheRevisionOnceOnlyWhenArmed) {
  struct Case {
    const char* name;
    std::function<void(AlignFlow&)> edit;
    int wantScale;
  } cases[] = {
      {"scale 7", [](AlignFlow& f) { f.SetScale(7); }, 4},
      {"scale 0", [](AlignFlow& f) { f.SetScale(0); }, 1},
      {"scale -3", [](AlignFlow& f) { f.SetScale(-3); }, 1},
      {"scale 3", [](AlignFlow& f) { f.SetScale(3); }, 3},
      {"boxes", [](AlignFlow& f) { f.SetRois({}); }, 2},
      {"reset boxes", [](AlignFlow& f) { f.ResetRois(); }, 2},
      {"settings", [](AlignFlow& f) { f.SetConfig(core::AlignConfig{.MinNcc = 0.8}); }, 2},
      {"disarm", [](AlignFlow& f) { f.Disarm(); }, 2},
  };
  for (const auto& c : cases) {
    AlignFlow f;
    f.modelLoaded(SceneWithBoxes(3));
    ASSERT_TRUE(f.Arm());
    const int rev = f.Rev;
    c.edit(f);
    EXPECT_FALSE(f.Armed) << c.name;
    EXPECT_EQ(f.Rev, rev + 1) << c.name;
    EXPECT_EQ(f.Scale, c.wantScale) << c.name;
    c.edit(f);  // disarmed already: nothing stale any more
    EXPECT_EQ(f.Rev, rev + 1) << c.name;
  }
}

TEST(AlignFlow, ModelLoadedRestoresTheMachineBoxesAndDefaults) {
  AlignFlow f;
  f.modelLoaded(SceneWithBoxes(2));
  f.SetRois({{"X", 1, 1, 4, 4}, {"Y", 9, 9, 4, 4}, {"Z", 20, 20, 4, 4}});
  f.SetScale(4);
  f.SetConfig(core::AlignConfig{.SearchRadius = 10});
  ASSERT_TRUE(f.Arm());
  const int rev = f.Rev;
  auto next = SceneWithBoxes(4);
  f.modelLoaded(next);
  EXPECT_EQ(f.Rev, rev + 1);
  EXPECT_EQ(f.scene, next);
  EXPECT_EQ(f.Rois, next->MachineRois);
  EXPECT_EQ(f.Scale, 2);
  EXPECT_EQ(f.Config, core::DefaultAlignConfig);
  EXPECT_FALSE(f.Armed);
  f.modelLoaded(nullptr);
  EXPECT_TRUE(f.Rois.empty());
  EXPECT_EQ(f.Rev, rev + 2);
}

TEST(AlignFlow, ASnapshotKeepsItsBoxes) {
  AlignFlow f;
  f.modelLoaded(SceneWithBoxes(2));
  ASSERT_TRUE(f.Arm());
  const AlignSnapshot snap = f.Snapshot();
  f.SetRois({{"Q", 0, 0, 3, 3}});
  f.ResetRois();
  f.SetRois({});
  EXPECT_EQ(snap.Rois, SceneWithBoxes(2)->MachineRois);
  EXPECT_TRUE(snap.Armed);
  EXPECT_EQ(snap.Rev, f.Rev - 1);
  EXPECT_EQ(snap.Scale, 2);
}

TEST(AlignFlow, OnlyTheTeachProfileRequiresAnAlignment) {
  initPackage();
  EXPECT_FALSE(alignFlow(nullptr));
  struct Case {
    const char* profile;
    bool required;
  } cases[] = {{"teach", true}, {"studio", false}};
  for (const auto& c : cases) {
    auto a = NewApp(std::nullopt, "", "light", c.profile, Jobs::Mode::Synchronous);
    AlignFlow f;
    f.app = a.get();
    EXPECT_EQ(f.Required(), c.required) << c.profile;
    EXPECT_EQ(alignFlow(a.get()) != nullptr, c.required) << c.profile;  // made with the teach pages only
  }
  EXPECT_FALSE(AlignFlow{}.Required());
}

}  // namespace
}  // namespace quev::app
