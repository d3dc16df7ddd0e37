#include "core/diagnose.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quev::core {
namespace {

TEST(Poses, TruthAndFitAgreeForASimilarityWarp) {
  WarpParams w;
  w.Tx = 14;
  w.Ty = -10;
  w.ThetaDeg = 0.3;
  AlignPose truth = TruthPose(w, 1001, 801);
  EXPECT_NEAR(truth.ShiftX, 14, 1e-12);
  EXPECT_NEAR(truth.ShiftY, -10, 1e-12);
  AlignPose fit = FitPose(1001, 801, WarpToSimilarity(w, 1001, 801));
  EXPECT_NEAR(fit.ShiftX, truth.ShiftX, 1e-9);
  EXPECT_NEAR(fit.ShiftY, truth.ShiftY, 1e-9);
  EXPECT_EQ(fit.ThetaDeg, truth.ThetaDeg);
  EXPECT_EQ(fit.Scale, truth.Scale);
  w.Scale = 0;
  EXPECT_EQ(TruthPose(w, 100, 100).Scale, 1);
}

TEST(DiagnoseRois, PerBoxMeasures) {
  WarpParams w;
  w.Tx = -14;  // moves the first box's left edge from 10 to -4
  w.Occlusions = {{100, 0, 5, 100, 0}};
  const std::vector<AlignRoi> rois = {{"a", 10, 40, 20, 20}, {"b", 105, 40, 10, 10}, {"c", 50, 40, 10, 10}};
  AlignReport r;
  r.Fit = Similarity{-14, 0, 0, 1};
  for (const auto& b : rois) {
    RoiMatch m;
    m.Template = {b.X + b.W / 2, b.Y + b.H / 2};
    r.Matches.push_back(m);
  }
  r.Matches[0].Found = Point{6 + 3, 50 + 4};  // 5 px from the truth (6, 50)
  r.Matches[1].Found = Point{96, 45};
  r.Matches.push_back(RoiMatch{});             // no box for this match
  auto d = DiagnoseRois(r, rois, w, 200, 100);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_NEAR(d[0].MatchErrPx, 5, 1e-12);
  EXPECT_NEAR(d[0].FitDevPx, 5, 1e-12);
  EXPECT_NEAR(d[0].OverhangPx, 4, 1e-12);
  EXPECT_NEAR(d[0].InsideShare, 16.0 / 20, 1e-12);
  EXPECT_EQ(d[0].Occluded, 0);
  // The second box lands on 91..101, of which column 100 is occluded.
  EXPECT_NEAR(d[1].MatchErrPx, 0, 1e-12);
  EXPECT_NEAR(d[1].Occluded, 0.1, 1e-12);
  EXPECT_EQ(d[1].InsideShare, 1);
  EXPECT_TRUE(std::isnan(d[2].MatchErrPx));  // not found
  EXPECT_TRUE(std::isnan(d[2].FitDevPx));
  EXPECT_TRUE(std::isnan(d[3].MatchErrPx));
  EXPECT_EQ(d[3].InsideShare, 0);
  r.Fit.reset();
  EXPECT_TRUE(std::isnan(DiagnoseRois(r, rois, w, 200, 100)[0].FitDevPx));
}

TEST(OccludedShare, Table) {
  const std::vector<Occlusion> half = {{0, 0, 5, 10, 0}};
  const double nan = std::nan("");
  struct Case {
    std::vector<Occlusion> occ;
    double x0, y0, x1, y1, want;
  } cases[] = {
      {half, 0, 0, 10, 10, 0.5},
      {{}, 0, 0, 10, 10, 0},
      {half, 50, 50, 60, 60, 0},           // outside the image
      {half, -10, 0, 10, 10, 0.5},         // clipped to columns 0..9
      {{{4.5, 0, 0.2, 10, 0}}, 0, 0, 10, 10, 0.1},  // covers column 4 only
      {half, nan, 0, 10, 10, 0.5},         // NaN start clips to 0
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(occludedShare(c.occ, 20, 20, c.x0, c.y0, c.x1, c.y1), c.want) << c.x0;
}

}  // namespace
}  // namespace quev::core
