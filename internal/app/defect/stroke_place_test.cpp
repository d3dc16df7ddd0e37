// Placing strokes from the brush settings, random batches, and the strokes' labels and outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/stroke_labels.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

TEST_F(DefectTest, SpotsTakeRunningSeedsAndSceneStrokesNone) {
  CountingPanel& p = Make("studio");
  p.tool = toolBrightSpot;
  p.placeSpot(10, 20, 6);
  p.tool = toolForeign;
  p.placeSpot(30, 40, 5);
  p.tool = toolBrightSpot;
  p.placeSpot(50, 60, 7);
  p.tool = toolContamination;
  p.placeSpot(70, 80, 4);
  ASSERT_EQ(p.strokes.size(), 4u);
  EXPECT_EQ(p.strokes[0].gv->Seed, 1u);
  EXPECT_EQ(p.strokes[2].gv->Seed, 2u);
  EXPECT_EQ(p.strokeSeed, 3u);
  ASSERT_TRUE(p.strokes[1].scene && !p.strokes[1].gv);
  EXPECT_EQ(*p.strokes[1].scene, (core::SceneStroke{core::SceneMaterial, core::ShapeSpot, 30, 40, 0, 0, 5, 3, 0}));
  EXPECT_EQ(*p.strokes[3].scene, (core::SceneStroke{core::SceneTexture, core::ShapeSpot, 70, 80, 0, 0, 4, 0, 1.5}));
  for (const auto& e : p.strokes) EXPECT_TRUE(e.enabled && !e.isAuto);
  // One revision and one render per placement.
  EXPECT_EQ(p.renderRev, 5u);
  EXPECT_EQ(p.runs, 4);
}

TEST_F(DefectTest, AmplitudeFieldsFollowTheModeAndTheToolsPolarity) {
  struct Case {
    const char* name;
    core::DefectAmplitude mode;
    defectTool tool;
    core::DefectKind kind;
    double delta, pct, target;
    bool hasTarget;
  } cases[] = {
      {"absolute bright", core::AmplitudeAbsolute, toolBrightSpot, core::DefectBright, 60, 0, 0, false},
      {"relative dark", core::AmplitudeRelative, toolDarkLine, core::DefectDark, 0, 40, 0, false},
      {"target bright", core::AmplitudeTarget, toolBrightRect, core::DefectBright, 0, 0, 250, true},
      {"target dark", core::AmplitudeTarget, toolDarkSpot, core::DefectDark, 0, 0, 10, true},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("studio");
    p.amplitude = c.mode;
    p.tool = c.tool;
    p.softness = 0.7;
    p.profile = core::ProfileGaussian;
    p.grain = 0.25;
    if (c.tool == toolDarkLine) p.placeLine(1, 2, 30, 2);
    else if (c.tool == toolBrightRect) p.placeRect(1, 2, 30, 40);
    else p.placeSpot(5, 5, 3);
    p.amplitude = core::AmplitudeAbsolute;  // later changes leave placed strokes alone
    const core::DefectStroke& s = *p.strokes.at(0).gv;
    EXPECT_EQ(s.Kind, c.kind) << c.name;
    EXPECT_EQ(s.Amplitude, c.mode) << c.name;
    EXPECT_EQ(s.DeltaGv, c.delta) << c.name;
    EXPECT_EQ(s.RelativePct, c.pct) << c.name;
    EXPECT_EQ(s.TargetGv, c.target) << c.name;
    EXPECT_EQ(s.HasTarget, c.hasTarget) << c.name;
    EXPECT_EQ(s.Softness, 0.7) << c.name;
    EXPECT_EQ(s.Profile, core::ProfileGaussian) << c.name;
    EXPECT_EQ(s.Grain, 0.25) << c.name;
    EXPECT_FALSE(s.HasColor) << c.name;
  }
}

TEST_F(DefectTest, ShapesKeepTheirCornersInTheDraggedOrder) {
  CountingPanel& p = Make("studio");
  p.radius = 2.5;
  p.tool = toolBrightRect;
  p.placeRect(50, 40, 10, 10);
  p.tool = toolBrightLine;
  p.placeLine(5, 6, 7, 8);
  p.frameKind = core::DefectDark;
  p.placeFrame(ui::FrameEllipse, {}, 30, 31, 3, 4);
  p.placeFrame(ui::FramePolygon, {{1, 2}, {9, 2}, {5, 8}}, 0, 0, 99, 99);
  p.placeFrame(ui::FramePolygon, {}, 0, 0, 0, 0);
  ASSERT_EQ(p.strokes.size(), 5u);
  struct Want {
    core::DefectShape shape;
    core::DefectKind kind;
    double x, y, x2, y2, r;
    size_t points;
  } want[] = {
      {core::ShapeRect, core::DefectBright, 50, 40, 10, 10, 0, 0},
      {core::ShapeLine, core::DefectBright, 5, 6, 7, 8, 2.5, 0},
      {core::ShapeEllipse, core::DefectDark, 30, 31, 3, 4, 0, 0},
      {core::ShapePolygon, core::DefectDark, 1, 2, 0, 0, 0, 3},
      {core::ShapePolygon, core::DefectDark, 0, 0, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < 5; ++i) {
    const core::DefectStroke& s = *p.strokes[i].gv;
    EXPECT_EQ(s.Shape, want[i].shape) << i;
    EXPECT_EQ(s.Kind, want[i].kind) << i;
    EXPECT_EQ((std::array{s.X, s.Y, s.X2, s.Y2, s.Radius}),
              (std::array{want[i].x, want[i].y, want[i].x2, want[i].y2, want[i].r}))
        << i;
    EXPECT_EQ(s.Points.size(), want[i].points) << i;
    EXPECT_EQ(s.Seed, i + 1) << i;
  }
}

TEST_F(DefectTest, ARestoredColourIsClampedOnPlacedStrokesButReachesABatchAsItIs) {
  CountingPanel& p = Make("studio", MakeScene(200, 200));
  p.useColor = true;
  p.color = {1.4, -0.2, 0.5};
  p.tool = toolDarkSpot;
  p.placeSpot(10, 10, 3);
  EXPECT_TRUE(p.strokes[0].gv->HasColor);
  EXPECT_EQ(p.strokes[0].gv->Color, (std::array<double, 3>{1, 0, 0.5}));
  p.color = {std::numeric_limits<double>::quiet_NaN(), 0.5, 2};
  p.placeSpot(10, 10, 3);
  EXPECT_EQ(p.strokes[1].gv->Color, (std::array<double, 3>{0, 0.5, 1}));

  p.color = {1.4, -0.2, 0.5};
  p.generateRandom(3, 4);
  ASSERT_EQ(p.strokes.size(), 6u);
  for (size_t i = 2; i < 6; ++i) {
    EXPECT_EQ(p.strokes[i].gv->Color, (std::array<double, 3>{1.4, -0.2, 0.5})) << i;
    EXPECT_EQ(p.strokes[i].gv->Seed, 3000 + i - 2) << i;
  }
  // The same batch again, after the first; the running seed never moves.
  p.generateRandom(3, 4);
  ASSERT_EQ(p.strokes.size(), 10u);
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(*p.strokes[i].gv, *p.strokes[i + 4].gv) << i;
  EXPECT_EQ(p.strokeSeed, 3u);
}

core::DefectStroke Stroke(core::DefectKind kind, core::DefectShape shape, core::DefectAmplitude amp) {
  core::DefectStroke s;
  s.Kind = kind;
  s.Shape = shape;
  s.Amplitude = amp;
  s.X = 120.4;
  s.Y = 80.6;
  s.X2 = 140.6;
  s.Y2 = 90;
  s.Radius = 6;
  s.DeltaGv = 60;
  s.RelativePct = 40;
  return s;
}

TEST_F(DefectTest, LabelsNameKindShapeAmplitudeAndPlace) {
  using core::DefectBright, core::DefectDark;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    core::DefectStroke s;
    std::string want;
  } cases[] = {
      {"spot", Stroke(DefectBright, core::ShapeSpot, core::AmplitudeAbsolute), "Bright spot r6.0 Δ60 @120,81"},
      {"relative bright", Stroke(DefectBright, core::ShapeSpot, core::AmplitudeRelative),
       "Bright spot r6.0 +40% @120,81"},
      {"relative dark", Stroke(DefectDark, core::ShapeLine, core::AmplitudeRelative),
       "Dark line r6.0 \u221240% @120,81→141,90"},
      {"target without a value, bright", Stroke(DefectBright, core::ShapeRect, core::AmplitudeTarget),
       "Bright rect →255 @120,81–141,90"},
      {"target without a value, dark", Stroke(DefectDark, core::ShapeEllipse, core::AmplitudeTarget),
       "Dark ellipse →0 @120,81–141,90"},
      {"unknown shape and amplitude", Stroke(core::DefectKind(7), core::DefectShape(9), core::DefectAmplitude(5)),
       "Bright spot r6.0 Δ60 @120,81"},
  };
  for (auto& c : cases) EXPECT_EQ(strokeLabel(c.s), c.want) << c.name;

  core::DefectStroke target = Stroke(DefectDark, core::ShapeSpot, core::AmplitudeTarget);
  target.HasTarget = true;
  target.TargetGv = 12.5;
  EXPECT_EQ(strokeLabel(target), "Dark spot r6.0 →13 @120,81");
  core::DefectStroke poly = Stroke(DefectBright, core::ShapePolygon, core::AmplitudeAbsolute);
  poly.Points.resize(5);
  EXPECT_EQ(strokeLabel(poly), "Bright polygon Δ60 5 pts @120,81");
  core::DefectStroke coloured = Stroke(DefectBright, core::ShapeSpot, core::AmplitudeAbsolute);
  coloured.HasColor = true;
  coloured.Color = {1, 0, 0.5};
  EXPECT_EQ(strokeLabel(coloured), "Bright spot r6.0 Δ60 @120,81 RGB 1.00/0.00/0.50");
  EXPECT_EQ(strokeLabelBase(coloured), "Bright spot r6.0 Δ60 @120,81");
  core::DefectStroke bad = Stroke(DefectBright, core::ShapeSpot, core::AmplitudeAbsolute);
  bad.X = nan;
  bad.Radius = std::numeric_limits<double>::infinity();
  bad.DeltaGv = nan;
  EXPECT_EQ(strokeLabel(bad), "Bright spot r— Δ— @—,81");

  const core::SceneStroke foreign{core::SceneMaterial, core::ShapeSpot, 120.4, 80.4, 0, 0, 5, 7, 0};
  const core::SceneStroke dirt{core::SceneTexture, core::ShapeSpot, 120, 80, 0, 0, 5, 0, 1.5};
  EXPECT_EQ(sceneStrokeLabel(foreign), "Foreign metal @120,80");
  EXPECT_EQ(sceneStrokeLabel(dirt), "Contamination ×1.50 @120,80");
  EXPECT_EQ(entryLabel(strokeEntry{}), "");
}

TEST(StrokeOutline, ShowsTheHueAtFullBrightness) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double r, g, b;
    uint32_t want;
  } cases[] = {
      {0.5, 0.25, 0, 0xff0080ff}, {0, 0, 0, 0xff808080},  {-1, -2, 0, 0xff808080},
      {1, 1, 1, 0xffffffff},      {nan, 0, 0.2, 0xffff0000}, {nan, nan, nan, 0xff808080},
  };
  for (const auto& c : cases) EXPECT_EQ(colorOutline(c.r, c.g, c.b), c.want) << c.r << "," << c.g << "," << c.b;
}

}  // namespace
}  // namespace quev::app::defect
