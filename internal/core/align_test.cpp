#include "core/align.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "common/parallel.hpp"
#include "core/align_fixtures_test.hpp"
#include "core/warp.hpp"

namespace quev::core {
namespace {

using testing::Texture;

std::vector<AlignRoi> SixBoxes() {
  return {{"P1", 60, 50, 96, 96},  {"P2", 450, 50, 96, 96},  {"P3", 60, 330, 96, 96},
          {"P4", 450, 330, 96, 96}, {"P5", 250, 190, 96, 96}, {"P6", 250, 40, 80, 64}};
}

// Boxes at least 150 px inside a 900 x 700 picture, so every warp below keeps them in view.
std::vector<AlignRoi> InnerBoxes() {
  return {{"P1", 150, 150, 96, 96}, {"P2", 650, 150, 96, 96}, {"P3", 150, 450, 96, 96},
          {"P4", 650, 450, 96, 96}, {"P5", 400, 300, 96, 96}, {"P6", 400, 160, 80, 64}};
}

TEST(AlignWithRois, RecoversTheWarp) {
  const GrayImage tpl = Texture(900, 700, 21);
  struct Case {
    double tx, ty, theta, scale;
  } cases[] = {{14, -10, 0.3, 1}, {-100, 80, -2, 1.02}, {0, 0, 0, 1}, {110, 5, 1, 0.98}};
  for (const auto& c : cases) {
    WarpParams w;
    w.Tx = c.tx;
    w.Ty = c.ty;
    w.ThetaDeg = c.theta;
    w.Scale = c.scale;
    const GrayImage in = ApplyWarp(tpl, w, 0);
    AlignReport r = AlignWithRois(tpl, in, InnerBoxes(), DefaultAlignConfig, {});
    EXPECT_EQ(r.Level, "ok") << c.tx << " " << (r.Reasons.empty() ? "" : r.Reasons[0].Code);
    ASSERT_TRUE(r.Fit);
    EXPECT_EQ(r.Inliers.size(), 6u);
    EXPECT_LT(CompareToTruth(r.Fit, w, InnerBoxes(), 900, 700).MaxErrorPx, 0.5) << c.tx;
    EXPECT_GT(r.MeanNcc, 0.8);
  }
}

TEST(AlignWithRois, SameReportForAnyWorkerCount) {
  const GrayImage tpl = Texture(640, 480, 22);
  WarpParams w;
  w.Tx = 7.3;
  w.Ty = -3.6;
  w.ThetaDeg = 0.7;
  const GrayImage in = ApplyWarp(tpl, w, 0);
  AlignReport one, many;
  {
    common::ScopedWorkers s(1);
    one = AlignWithRois(tpl, in, SixBoxes(), DefaultAlignConfig, {});
  }
  {
    common::ScopedWorkers s(5);
    many = AlignWithRois(tpl, in, SixBoxes(), DefaultAlignConfig, {});
  }
  ASSERT_EQ(one.Matches.size(), many.Matches.size());
  for (size_t i = 0; i < one.Matches.size(); ++i) {
    EXPECT_EQ(one.Matches[i].Found, many.Matches[i].Found);
    EXPECT_EQ(one.Matches[i].Ncc, many.Matches[i].Ncc);
    EXPECT_EQ(*one.Matches[i].Surface, *many.Matches[i].Surface);
  }
  EXPECT_EQ(one.Fit, many.Fit);
  EXPECT_EQ(one.Residuals, many.Residuals);
}

TEST(AlignWithRois, BadInputEndsInTheVerdict) {
  const GrayImage tpl = Texture(200, 150, 23);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    GrayImage in;
    std::vector<AlignRoi> rois;
    int64_t factor;
    std::vector<std::string> reasons;  // per box
  } cases[] = {
      {"tiny input", GrayImage(3, 2), {{"a", 10, 10, 50, 50}, {"b", 100, 60, 50, 50}}, 4, {"out-of-range", "out-of-range"}},
      {"empty input", GrayImage(), {{"a", 10, 10, 50, 50}, {"b", 100, 60, 50, 50}}, 4, {"out-of-range", "out-of-range"}},
      {"factor beyond limit", tpl, {{"a", 10, 10, 50, 50}, {"b", 100, 60, 50, 50}}, 1 << 20, {"out-of-range", "out-of-range"}},
      {"boxes outside", tpl, {{"a", -500, 10, 50, 50}, {"b", 190, 140, 50, 50}, {"c", nan, 0, 5, 5}}, 2,
       {"flat", "out-of-range", "out-of-range"}},
      {"no boxes", tpl, {}, 4, {}},
      {"pixel list too short", GrayImage(200, 150, std::vector<uint8_t>(10)), {{"a", 10, 10, 50, 50}, {"b", 100, 60, 50, 50}},
       4, {"out-of-range", "out-of-range"}},
  };
  for (const auto& c : cases) {
    AlignConfig cfg = DefaultAlignConfig;
    cfg.PyramidFactor = c.factor;
    AlignReport r = AlignWithRois(tpl, c.in, c.rois, cfg, {});
    ASSERT_EQ(r.Matches.size(), c.rois.size()) << c.name;
    for (size_t i = 0; i < c.rois.size(); ++i) {
      EXPECT_EQ(r.Matches[i].Reason, c.reasons[i]) << c.name << " " << i;
      EXPECT_EQ(r.Matches[i].Name, c.rois[i].Name) << c.name;
    }
    EXPECT_EQ(r.Level, "ng") << c.name;
    ASSERT_FALSE(r.Reasons.empty()) << c.name;
    EXPECT_EQ(r.Reasons[0].Code, "too-few-located") << c.name;
  }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ValidateAlignConfig, RefusesWhatARunCannotHonour) {
  struct Case {
    const char* name;
    void (*change)(AlignConfig&);
    const char* error;  // empty: accepted
  } cases[] = {
      {"defaults", [](AlignConfig&) {}, ""},
      {"threshold 0", [](AlignConfig& c) { c.RansacThresholdPx = 0; }, "AlignConfig: RansacThresholdPx 0 is not positive"},
      {"threshold -1", [](AlignConfig& c) { c.RansacThresholdPx = -1; }, "AlignConfig: RansacThresholdPx -1 is not positive"},
      {"threshold NaN", [](AlignConfig& c) { c.RansacThresholdPx = kNan; }, "AlignConfig: RansacThresholdPx is not a finite number"},
      {"threshold Inf", [](AlignConfig& c) { c.RansacThresholdPx = kInf; }, "AlignConfig: RansacThresholdPx is not a finite number"},
      {"radius NaN", [](AlignConfig& c) { c.SearchRadius = kNan; }, "AlignConfig: SearchRadius is not a finite number"},
      {"radius beyond", [](AlignConfig& c) { c.SearchRadius = 2000.5; }, "AlignConfig: SearchRadius 2000.5 is outside 0..2000"},
      {"radius 2000", [](AlignConfig& c) { c.SearchRadius = 2000; }, ""},
      {"min ncc NaN", [](AlignConfig& c) { c.MinNcc = kNan; }, "AlignConfig: MinNcc is not a finite number"},
      {"ng NaN", [](AlignConfig& c) { c.NgResidualPx = kNan; }, "AlignConfig: NgResidualPx is not a finite number"},
      {"factor 0 counts as 1", [](AlignConfig& c) { c.PyramidFactor = 0; }, ""},
      {"factor beyond", [](AlignConfig& c) { c.PyramidFactor = 65; }, "AlignConfig: PyramidFactor 65 is above 64"},
      {"iterations beyond", [](AlignConfig& c) { c.RansacIterations = 1000001; },
       "AlignConfig: RansacIterations 1000001 is above 1000000"},
  };
  for (const auto& c : cases) {
    AlignConfig cfg = DefaultAlignConfig;
    c.change(cfg);
    auto st = ValidateAlignConfig(cfg);
    if (*c.error == 0) {
      EXPECT_TRUE(st) << c.name;
    } else {
      ASSERT_FALSE(st) << c.name;
      EXPECT_EQ(st.error().Message(), c.error) << c.name;
    }
  }
}

}  // namespace
}  // namespace quev::core
