#include "camera/render.hpp"

#include <gtest/gtest.h>

#include "camera/fixture_test.hpp"
#include "model/ref.hpp"
#include "common/parallel.hpp"
#include "core/defect_pair.hpp"
#include "core/warp.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace quev::camera {
namespace {

using testing::Sample;

// The recipe of the built-in scenario with sensor noise, so every pass of a render is exercised.
snap::Recipe NoisyRecipe(const model::Scene* scene, uint32_t noise_seed = 5) {
  snap::CoreRecipe c = DefaultRecipe(scene, 10, 7).Core();
  c.Noise = core::SensorNoise{2.5, 0.3, noise_seed};
  return snap::NewRecipe(c.Product, c.Light, c.Noise, c.Defects, c.Scene).WithWarp(c.Warp);
}

std::vector<std::string> Entries(const snap::Meta& m) {
  std::vector<std::string> out;
  for (const auto& e : m.Images) out.push_back(e.Channel + " " + e.Kind + " " + e.File);
  return out;
}

TEST(DefaultRecipe, BuiltInScenario) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  snap::Recipe r = DefaultRecipe(scene.get(), 10, 7);
  ASSERT_TRUE(r.Warp.has_value());
  EXPECT_EQ(*r.Warp, (snap::Warp{14, -10, 0.3, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.Noise, (snap::Noise{0, 0, 1}));
  EXPECT_EQ(r.Core().Light, core::DefaultCaptureLight());
  EXPECT_EQ(r.Core().Product, core::DefaultProductOptions());
  EXPECT_TRUE(r.SceneStrokes.empty());
  ASSERT_EQ(r.Defects.size(), 10u) << "the sample board has room for ten tiny defects";
  for (const auto& d : r.Defects) {
    EXPECT_EQ(d.Kind, 0);
    EXPECT_EQ(d.Shape, 0);
    size_t at = static_cast<size_t>(std::lround(d.Y)) * static_cast<size_t>(scene->W) + static_cast<size_t>(std::lround(d.X));
    EXPECT_EQ(scene->Material[at], 1) << "tiny defects sit on sr";
  }
  EXPECT_NE(DefaultRecipe(scene.get(), 10, 8).Defects, r.Defects);
  EXPECT_TRUE(DefaultRecipe(scene.get(), 0, 7).Defects.empty());
  EXPECT_TRUE(DefaultRecipe(nullptr, 10, 7).Defects.empty());
}

TEST(NewMeta, IdentityModelAndEmptyImageList) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  snap::Meta m = NewMeta(scene.get(), DefaultRecipe(scene.get(), 3, 7));
  EXPECT_EQ(m.Format, "quev-snap");
  EXPECT_EQ(m.Version, 1);
  EXPECT_EQ(m.Producer, "quev-camera 1");
  EXPECT_EQ(m.Model, model::Ref(scene->Info));
  EXPECT_EQ(m.Width, scene->W);
  EXPECT_EQ(m.Height, scene->H);
  EXPECT_TRUE(m.Images.empty());
  ASSERT_EQ(m.Created.size(), 20u);
  EXPECT_EQ(m.Created.back(), 'Z');
  EXPECT_EQ(m.Created[10], 'T');
  snap::Meta bare = NewMeta(nullptr, m.Recipe);
  EXPECT_EQ(bare.Model, snap::ModelRef{});
  EXPECT_EQ(bare.Width, 0);
}

TEST(Render, ChannelListsAndEntries) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  snap::Recipe recipe = DefaultRecipe(scene.get(), 4, 7);
  struct Case {
    std::vector<int> channels;
    bool good;
    std::vector<std::string> want;
  } cases[] = {
      {{}, false, {"red test red.png"}},
      {{0, 0, 1}, false, {"red test red.png", "green test green.png"}},
      {{2, 0}, true, {"red test red.png", "red good red-good.png", "blue test blue.png", "blue good blue-good.png"}},
  };
  for (const auto& c : cases) {
    auto r = Render(scene.get(), c.channels, c.good, recipe);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(Entries(r->Meta), c.want);
    ASSERT_EQ(r->Frames.size(), c.want.size());
    for (const auto& e : r->Meta.Images) {
      auto f = r->Frames.find({e.Channel, e.Kind});
      ASSERT_NE(f, r->Frames.end()) << e.File;
      EXPECT_EQ(f->second.Width, scene->W);
      EXPECT_EQ(f->second.Height, scene->H);
      EXPECT_EQ(e.Width, scene->W);
      EXPECT_EQ(e.SHA256, snap::PixelHash(f->second)) << e.File;
    }
    EXPECT_TRUE(r->Meta.Validate()) << "a render's description is valid";
  }
  for (int bad : {3, -1}) {
    auto r = Render(scene.get(), {0, bad}, false, recipe);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), fmt::format("camera: unknown channel {}", bad));
  }
  EXPECT_EQ(Render(nullptr, {0}, false, recipe).error().Message(), "camera: nil scene");
  EXPECT_EQ(BuildLightScene(nullptr, core::DefaultProductOptions()).error().Message(), "camera: nil scene");
}

TEST(Render, ReproducibleAndIndependentOfWorkers) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  snap::Recipe recipe = NoisyRecipe(scene.get());
  auto hashes = [&](int workers) {
    common::ScopedWorkers w(workers);
    auto r = Render(scene.get(), {0, 1, 2}, true, recipe);
    EXPECT_TRUE(r);
    return r ? r->Meta.Images : std::vector<snap::Image>{};
  };
  auto many = hashes(0);
  ASSERT_EQ(many.size(), 6u);
  EXPECT_EQ(hashes(1), many);
  EXPECT_EQ(hashes(7), many);
  EXPECT_EQ(hashes(0), many);
  // Test and good images of a channel differ: defects, warp and noise seed all differ.
  EXPECT_NE(many[0].SHA256, many[1].SHA256);
}

TEST(Render, GoodSampleIsUnwarpedDefectFreeWithItsOwnNoiseSeed) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  // 4294967000 + 1000 wraps around to 704.
  snap::Recipe recipe = NoisyRecipe(scene.get(), 4294967000u);
  auto r = Render(scene.get(), {1}, true, recipe);
  ASSERT_TRUE(r);
  snap::CoreRecipe c = recipe.Core();
  auto light = BuildLightScene(scene.get(), c.Product);
  ASSERT_TRUE(light);
  core::GrayImage want = core::RenderGoodSample(*light, c.Light, 1, core::SensorNoise{2.5, 0.3, 704});
  EXPECT_EQ(r->Frames.at({"green", "good"}).Pix, want.Data);
  core::GrayImage test = core::RenderDefectPairWarped(*light, c.Light, 1, c.Scene, c.Defects, c.Noise, c.Warp).Test;
  EXPECT_EQ(r->Frames.at({"green", "test"}).Pix, test.Data);
}

TEST(BuildLightScene, ProductVariationNeverTouchesTheLoadedModel) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  const core::LightScene before = scene->Light;
  core::ProductOptions strong = core::DefaultProductOptions();
  strong.Strength = 3;
  strong.Seed = 99;
  auto varied = BuildLightScene(scene.get(), strong);
  ASSERT_TRUE(varied);
  EXPECT_EQ(scene->Light, before);
  EXPECT_NE(varied->Texture, before.Texture);
  // With the model's own product options the result is the model's light scene.
  auto same = BuildLightScene(scene.get(), scene->Product);
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, before);
}

TEST(SceneFromMeta, LoadsAndChecksTheDescription) {
  auto scene = Sample::Get().Scene("FM1/PCB-B");
  ASSERT_TRUE(scene);
  snap::Meta m = NewMeta(scene.get(), DefaultRecipe(scene.get(), 2, 7));
  auto loaded = SceneFromMeta(&m);
  ASSERT_TRUE(loaded) << loaded.error().Message();
  EXPECT_EQ((*loaded)->Info.ID, "FM1/PCB-B");
  EXPECT_EQ((*loaded)->Median, scene->Median);

  struct Case {
    void (*edit)(snap::Meta&);
    std::string want;
  } cases[] = {
      {[](snap::Meta& x) { x.Model.Median.clear(); }, "model: Median path is empty"},
      {[](snap::Meta& x) { x.Model.Metal.clear(); }, "model: Metal path is empty"},
      {[](snap::Meta& x) { x.Model.SR = x.Model.SR + ".gone"; }, "model: SR: "},
      {[](snap::Meta& x) { x.Width += 1; }, "camera: scene is 512x384, meta says 513x384"},
  };
  for (const auto& c : cases) {
    snap::Meta bad = m;
    c.edit(bad);
    auto r = SceneFromMeta(&bad);
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error().Message().substr(0, c.want.size()), c.want);
  }
  EXPECT_EQ(SceneFromMeta(nullptr).error().Message(), "camera: nil meta");
}

}  // namespace
}  // namespace quev::camera
