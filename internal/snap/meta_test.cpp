#include "snap/meta.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "snap/meta_json.hpp"
#include "snap/test_fixture.hpp"

namespace quev::snap {
namespace {

using testing::SampleMeta;

TEST(Validate, ChecksInOrderWithExactMessages) {
  struct Case { const char* want; std::function<void(Meta&)> edit; } cases[] = {
      {R"(snap: bad format "Quev-snap", want "quev-snap")", [](Meta& m) { m.Format = "Quev-snap"; }},
      {"snap: unsupported version 2, want 1..1", [](Meta& m) { m.Version = 2; }},
      {"snap: bad size 0x3", [](Meta& m) { m.Width = 0; }},
      {"snap: light has 9 channels, want 1..8", [](Meta& m) { m.Recipe.Light.Channels.resize(9); }},
      {"snap: light has 0 channels, want 1..8", [](Meta& m) { m.Recipe.Light.Channels.clear(); }},
      {"snap: negative product strength -0.5", [](Meta& m) { m.Recipe.Product.Strength = -0.5; }},
      {"snap: warp rotation 20 is outside ±15 degrees", [](Meta& m) { m.Recipe.Warp->ThetaDeg = 20; }},
      {"snap: defect 0: polygon needs at least 3 points, got 2", [](Meta& m) {
         m.Recipe.Defects[0].Shape = 4;
         m.Recipe.Defects[0].Points = {{0, 0}, {1, 1}};
       }},
      {"snap: defect 1: bad kind -1", [](Meta& m) { m.Recipe.Defects[1].Kind = -1; }},
      {"snap: defect 0: bad profile 2", [](Meta& m) { m.Recipe.Defects[0].Profile = 2; }},
      {"snap: scene stroke 1: bad material -1", [](Meta& m) {
         m.Recipe.SceneStrokes.push_back(m.Recipe.SceneStrokes[0]);
         m.Recipe.SceneStrokes[1].Material = -1;
       }},
      {"snap: scene stroke 0: bad mode 2", [](Meta& m) { m.Recipe.SceneStrokes[0].Mode = 2; }},
      {R"(snap: image 0: unknown channel "Red")", [](Meta& m) { m.Images[0].Channel = "Red"; }},
      {R"(snap: image 0: unknown kind "Test")", [](Meta& m) { m.Images[0].Kind = "Test"; }},
      {"snap: image 0: empty file name", [](Meta& m) { m.Images[0].File = ""; }},
      {R"(snap: image 0: file "../red.png" is not a plain file name)", [](Meta& m) { m.Images[0].File = "../red.png"; }},
      {R"(snap: image 0: file "a\\b.png" is not a plain file name)", [](Meta& m) { m.Images[0].File = "a\\b.png"; }},
      {R"(snap: image 0: file ".." is not a plain file name)", [](Meta& m) { m.Images[0].File = ".."; }},
      {"snap: image 0: size 4x2 does not match meta 4x3", [](Meta& m) { m.Images[0].Height = 2; }},
      {"snap: image 0: bad size 0x3", [](Meta& m) { m.Images[0].Width = 0; }},
      {"snap: image 0: sha256 must be 64 hex characters, got 63", [](Meta& m) { m.Images[0].SHA256.pop_back(); }},
      {R"(snap: image 0: sha256 is not hex: invalid byte "g" at offset 63)", [](Meta& m) { m.Images[0].SHA256[63] = 'g'; }},
      // Earlier checks win over later ones.
      {"snap: unsupported version 0, want 1..1", [](Meta& m) {
         m.Version = 0;
         m.Width = 0;
       }},
  };
  ASSERT_TRUE(SampleMeta().Validate());
  for (const auto& c : cases) {
    Meta m = SampleMeta();
    c.edit(m);
    auto st = m.Validate();
    ASSERT_FALSE(st) << c.want;
    EXPECT_EQ(st.error().Message(), c.want);
  }
}

TEST(Validate, PassesWhatTheChecksLeaveAlone) {
  Meta m = SampleMeta();
  m.Recipe.Product.Strength = std::nan("");
  m.Images[0].SHA256 = std::string(64, 'F');
  m.Recipe.Light.Channels[0].Color = 9;  // refused when a description is read, not here
  m.Recipe.Defects[0].Points = {{1, 2}};
  m.Recipe.Warp.reset();
  EXPECT_TRUE(m.Validate());
}

// Every way from outside bytes to a recipe refuses a light colour outside 0..3; a recipe made
// in code with one renders that light as nothing instead of wrapping it onto a real colour.
TEST(Recipe, UnknownLightColour) {
  Meta m = SampleMeta();
  for (int64_t color : {int64_t{4}, int64_t{-1}, (int64_t{1} << 32) + 1}) {
    m.Recipe.Light.Channels[0].Color = color;
    std::string json = EncodeMeta(m, false).value();
    const std::string want = "field \"recipe.light.channels.0.color\": unknown light color " + std::to_string(color);
    auto decoded = DecodeMeta(json);
    ASSERT_FALSE(decoded) << color;
    EXPECT_EQ(decoded.error().Message(), "json: " + want);
    auto root = common::ParseJson(json).value();
    Meta viaValue;
    auto st = FromJson(root, viaValue);
    ASSERT_FALSE(st) << color;
    EXPECT_EQ(st.error().Message(), want);
    Recipe r;
    ASSERT_FALSE(FromJson(*root.Find("recipe"), r));
    EXPECT_EQ(m.Recipe.Core().Light.Channels[0].Color, core::kLightColorCount) << color;
  }
}

TEST(SetImage, ReplacesAndKeepsChannelKindOrder) {
  Meta m;
  m.SetImage("blue", "good", "blue-good.png", 1, 1, "1");
  m.SetImage("red", "test", "red.png", 1, 1, "2");
  m.SetImage("red", "good", "red-good.png", 1, 1, "3");
  m.SetImage("blue", "test", "blue.png", 1, 1, "4");
  m.SetImage("grey", "test", "grey.png", 1, 1, "5");
  m.SetImage("red", "test", "red2.png", 2, 3, "6");
  std::vector<std::string> got;
  for (const auto& im : m.Images) got.push_back(im.Channel + "/" + im.Kind + "/" + im.SHA256);
  EXPECT_EQ(got, (std::vector<std::string>{"red/test/6", "red/good/3", "blue/test/4", "blue/good/1", "grey/test/5"}));
  ASSERT_NE(m.FindImage("red", "test"), nullptr);
  EXPECT_EQ(m.FindImage("red", "test")->File, "red2.png");
  EXPECT_EQ(m.FindImage("red", "test")->Height, 3);
  EXPECT_EQ(m.FindImage("Red", "test"), nullptr);
  EXPECT_EQ(m.FindImage("green", "test"), nullptr);
}

TEST(Names, ChannelsAndImageFiles) {
  EXPECT_EQ(ImageFile("red", "test"), "red.png");
  EXPECT_EQ(ImageFile("green", "good"), "green-good.png");
  EXPECT_EQ(ChannelName(2), "blue");
  EXPECT_EQ(ChannelName(3), "");
  EXPECT_EQ(ChannelName(-1), "");
  EXPECT_EQ(ParseChannel("GREEN").value(), 1);
  EXPECT_EQ(ParseChannel("red").value(), 0);
  auto bad = ParseChannel("grey");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), R"(snap: unknown channel "grey")");
}

TEST(Warp, WithWarpStoresOnlyRealGeometry) {
  Recipe r;
  core::WarpParams blur_only;
  blur_only.BlurSigma = 2;
  blur_only.Scale = 0;
  blur_only.Gain = 3;
  EXPECT_FALSE(r.WithWarp(blur_only).Warp);

  core::WarpParams shift;
  shift.Tx = 1;
  shift.Scale = 0;
  shift.BendAmplitude = 5;
  shift.BendWavelength = 0;
  shift.Occlusions = {{0, 0, 1, 1, 9}};
  auto w = r.WithWarp(shift).Warp;
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, (Warp{1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));

  core::WarpParams bend;
  bend.BendAmplitude = 5;
  bend.BendWavelength = 80;
  EXPECT_EQ(*r.WithWarp(bend).Warp, (Warp{0, 0, 0, 1, 0, 0, 0, 0, 5, 80}));

  core::WarpParams nan_shift;
  nan_shift.Ty = std::nan("");
  EXPECT_TRUE(r.WithWarp(nan_shift).Warp);
  // A NaN anywhere in the geometry keeps a warp, also where the bend test alone would pass it.
  for (auto field : {&core::WarpParams::BendWavelength, &core::WarpParams::BendAmplitude}) {
    core::WarpParams nan_bend;
    nan_bend.BendAmplitude = 5;
    nan_bend.*field = std::nan("");
    auto kept = r.WithWarp(nan_bend).Warp;
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (Warp{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  }

  // A stored warp leaves when the new one is the identity.
  Recipe stored = r.WithWarp(shift);
  EXPECT_FALSE(stored.WithWarp(core::WarpParams{}).Warp);
}

TEST(Warp, CoreWarpOfStoredAndAbsentWarp) {
  Recipe r;
  EXPECT_EQ(r.CoreWarp(), core::WarpParams{});
  r.Warp = Warp{2, 3, 0.5, 0, 0.1, 0, 0, 0.2, 7, 0};
  core::WarpParams p = r.CoreWarp();
  EXPECT_EQ(p.Scale, 1);
  EXPECT_EQ(p.Gain, 1);
  EXPECT_EQ(p.Tx, 2);
  EXPECT_EQ(p.ShearX, 0.1);
  EXPECT_EQ(p.TiltY, 0.2);
  EXPECT_EQ(p.BendAmplitude, 7);  // taken as stored
  EXPECT_EQ(p.BendWavelength, 0);
  EXPECT_EQ(p.BlurSigma, 0);
  EXPECT_TRUE(p.Occlusions.empty());
  EXPECT_EQ(r.Core().Warp, p);
}

TEST(Recipe, EngineRecordsRoundTrip) {
  core::ProductOptions prod = core::DefaultProductOptions();
  prod.Seed = 11;
  core::LightSetting light = core::DefaultCaptureLight();
  light.Crosstalk = core::kDefaultCrosstalk;
  core::SensorNoise noise{1, 0.5, 3};
  core::DefectStroke d;
  d.Kind = core::DefectDark;
  d.Shape = core::ShapePolygon;
  d.Points = {{1, 2}, {3, 4}, {5, 6}};
  d.HasColor = true;
  d.Color = {0.1, 0.2, 0.3};
  d.Seed = 4000000000u;
  core::SceneStroke s;
  s.Mode = core::SceneTexture;
  s.Material = 3;
  s.Factor = 1.5;
  Recipe r = NewRecipe(prod, light, noise, {d}, {s});
  EXPECT_FALSE(r.Warp);
  EXPECT_EQ(r.Defects.at(0).Kind, 1);
  EXPECT_EQ(r.Defects.at(0).Shape, 4);
  EXPECT_EQ(r.SceneStrokes.at(0).Material, 3);
  CoreRecipe c = r.Core();
  EXPECT_EQ(c.Product, prod);
  EXPECT_EQ(c.Light, light);
  EXPECT_EQ(c.Noise, noise);
  ASSERT_EQ(c.Defects.size(), 1u);
  EXPECT_EQ(c.Defects[0], d);
  ASSERT_EQ(c.Scene.size(), 1u);
  EXPECT_EQ(c.Scene[0], s);
  EXPECT_EQ(c.Warp, core::WarpParams{});
  EXPECT_TRUE(NewRecipe(prod, light, noise, {}, {}).Core().Defects.empty());
}

}  // namespace
}  // namespace quev::snap
