#include "core/verdict.hpp"
#include "core/verdict_judge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quev::core {
namespace {

struct Box {
  double x, y;       // template centre
  double dx, dy;     // found - template
  bool located = true;
  double uniqueness = 0.5;
};

std::vector<RoiMatch> Matches(const std::vector<Box>& boxes) {
  std::vector<RoiMatch> out;
  for (const Box& b : boxes) {
    RoiMatch m;
    m.Name = "P";
    m.Template = {b.x, b.y};
    m.Found = Point{b.x + b.dx, b.y + b.dy};
    m.Ncc = b.located ? 0.9 : 0.3;
    m.Uniqueness = b.uniqueness;
    m.Located = b.located;
    m.Reason = b.located ? "" : "low-ncc";
    out.push_back(m);
  }
  return out;
}

std::vector<std::string> Codes(const AlignReport& r) {
  std::vector<std::string> out;
  for (const auto& x : r.Reasons) out.push_back(x.Code);
  return out;
}

const double kX[] = {100, 900, 100, 900, 500, 500};
const double kY[] = {100, 100, 700, 700, 400, 150};

// Six consistent boxes shifted by (14, -10), with per-case changes.
std::vector<Box> Six() {
  std::vector<Box> b;
  for (int i = 0; i < 6; ++i) b.push_back({kX[i], kY[i], 14, -10});
  return b;
}

TEST(JudgeMatches, LevelsAndReasons) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    double threshold;
    std::string level;
    std::vector<std::string> codes;
  };
  std::vector<Case> cases;
  cases.push_back({"consistent", Six(), 3, "ok", {}});
  {
    auto b = Six();
    for (int i = 1; i < 5; ++i) b[i].located = false;
    b.pop_back();
    cases.push_back({"1 of 5 located", b, 3, "ng", {"too-few-located", "no-fit"}});
  }
  cases.push_back({"same centre", {{50, 50, 1, 1}, {50, 50, 2, 2}}, 3, "ng", {"no-fit"}});
  {
    auto b = Six();
    b[2].dx += 10;
    cases.push_back({"one 10 px off", b, 3, "manual", {"outlier"}});
  }
  {
    auto b = Six();
    b[3].uniqueness = 0.1;
    cases.push_back({"ambiguous", b, 3, "manual", {"ambiguous"}});
  }
  {
    auto b = Six();
    b[5].located = false;
    cases.push_back({"missing", b, 3, "manual", {"roi-missing"}});
  }
  {
    auto b = Six();
    b[5].located = false;
    b[4].uniqueness = 0.01;
    b[0].dx += 10;
    cases.push_back({"manual reasons in order", b, 3, "manual", {"outlier", "ambiguous", "roi-missing"}});
  }
  // The mended fault: with a threshold of 0 no candidate has inliers, so there is no fit.
  cases.push_back({"threshold 0", Six(), 0, "ng", {"no-fit"}});
  for (const auto& c : cases) {
    AlignConfig cfg = DefaultAlignConfig;
    cfg.RansacThresholdPx = c.threshold;
    AlignReport r = judgeMatches(Matches(c.boxes), cfg);
    EXPECT_EQ(r.Level, c.level) << c.name;
    EXPECT_EQ(Codes(r), c.codes) << c.name;
    EXPECT_EQ(r.Residuals.size(), c.boxes.size()) << c.name;
    if (c.level == "ng") {
      EXPECT_EQ(r.ResidualRms, 0) << c.name;
      for (double v : r.Residuals) EXPECT_EQ(v, -1) << c.name;
    }
  }
}

TEST(JudgeMatches, OneLocatedOfFiveNamesTheCount) {
  auto b = Six();
  for (int i = 1; i < 5; ++i) b[i].located = false;
  b.pop_back();
  AlignReport r = judgeMatches(Matches(b), DefaultAlignConfig);
  ASSERT_EQ(r.Reasons.size(), 2u);
  EXPECT_EQ(r.Reasons[0].Message, "定位成功的 ROI 只有 1 个，至少需要 2 个");
  EXPECT_EQ(r.Reasons[1].Message, "无法拟合相似变换");
  EXPECT_FALSE(r.Fit);
  EXPECT_DOUBLE_EQ(r.MeanNcc, 0.9);
}

TEST(JudgeMatches, OutlierKeepsNoResidual) {
  auto b = Six();
  for (int i = 0; i < 6; ++i) b[i].dx += 0.5 * ((i % 3) - 1);  // agree within 0.5 px
  b[2].dx += 10;
  AlignReport r = judgeMatches(Matches(b), DefaultAlignConfig);
  ASSERT_TRUE(r.Fit);
  EXPECT_EQ(r.Inliers, (std::vector<int64_t>{0, 1, 3, 4, 5}));
  EXPECT_EQ(r.Residuals[2], -1);
  for (int i : {0, 1, 3, 4, 5}) EXPECT_LT(r.Residuals[i], 1) << i;
  EXPECT_EQ(r.Level, "manual");
  ASSERT_EQ(r.Reasons.size(), 1u);
  EXPECT_EQ(r.Reasons[0].Message, "存在定位成功但被判定为外点的 ROI");
}

// Corners displaced by +-d along x: the fit stays the identity and every residual is d.
std::vector<Box> Corners(double d) {
  return {{0, 0, d, 0}, {100, 0, -d, 0}, {0, 100, -d, 0}, {100, 100, d, 0}};
}

TEST(JudgeMatches, ResidualThresholdsAndMessages) {
  struct Case {
    double d;
    bool withMissing;
    std::string level;
    std::vector<std::string> codes;
    std::string message;
  } cases[] = {
      {2.0, false, "manual", {"residual-warn"}, "内点残差 RMS 2.000px 超过 OK 阈值 1.5px"},
      {2.0, true, "manual", {"residual-warn", "roi-missing"}, "内点残差 RMS 2.000px 超过 OK 阈值 1.5px"},
      // Above NG no manual reason is added, even with a missing box.
      {6.0, true, "ng", {"residual-high"}, "内点残差 RMS 6.000px 超过 NG 阈值 5px"},
      {1.5, false, "ok", {}, ""},
  };
  for (const auto& c : cases) {
    AlignConfig cfg = DefaultAlignConfig;
    cfg.RansacThresholdPx = 30;  // keep every corner an inlier
    auto boxes = Corners(c.d);
    if (c.withMissing) boxes.push_back({50, 50, 0, 0, false});
    AlignReport r = judgeMatches(Matches(boxes), cfg);
    EXPECT_NEAR(r.ResidualRms, c.d, 1e-9);
    EXPECT_EQ(r.Level, c.level) << c.d;
    EXPECT_EQ(Codes(r), c.codes) << c.d;
    if (!c.message.empty()) {
      EXPECT_EQ(r.Reasons[0].Message, c.message);
    }
  }
}

// Thirteen located boxes: the pairs are drawn from the seed, and the same seed repeats the fit.
TEST(JudgeMatches, ThirteenBoxesRepeatWithTheSeed) {
  std::vector<Box> boxes;
  for (int i = 0; i < 13; ++i) boxes.push_back({100.0 + 70 * i, 50.0 + 37 * (i % 5), 14, -10});
  boxes[4].dx += 9;
  AlignConfig cfg = DefaultAlignConfig;
  cfg.Seed = 12345;
  AlignReport a = judgeMatches(Matches(boxes), cfg);
  AlignReport b = judgeMatches(Matches(boxes), cfg);
  ASSERT_TRUE(a.Fit);
  EXPECT_EQ(a.Fit, b.Fit);
  EXPECT_EQ(a.Inliers, b.Inliers);
  EXPECT_EQ(a.Inliers.size(), 12u);
  EXPECT_EQ(Codes(a), (std::vector<std::string>{"outlier"}));
  EXPECT_NEAR(a.Fit->Tx, 14, 1e-9);
  EXPECT_NEAR(a.Fit->Ty, -10, 1e-9);
}

TEST(TruthLevel, Thresholds) {
  struct Case {
    double e;
    const char* want;
  } cases[] = {{0, "ok"}, {1.5, "ok"}, {1.5001, "manual"}, {5, "manual"}, {5.0001, "ng"},
               {std::numeric_limits<double>::quiet_NaN(), "ng"}, {std::numeric_limits<double>::infinity(), "ng"}};
  for (const auto& c : cases) EXPECT_EQ(TruthLevel(c.e, DefaultAlignConfig), c.want) << c.e;
}

TEST(JudgeAgainstTruth, Table) {
  struct Case {
    const char *alg, *truth, *want;
  } cases[] = {
      {"ok", "ok", "correct"},       {"ng", "ng", "correct"},          {"manual", "manual", "correct"},
      {"manual", "ok", "cautious"},  {"manual", "ng", "cautious"},     {"ok", "ng", "missed"},
      {"ok", "manual", "missed"},    {"ng", "manual", "strict"},       {"ng", "ok", "false-alarm"},
  };
  for (const auto& c : cases) EXPECT_EQ(JudgeAgainstTruth(c.alg, c.truth), c.want) << c.alg << "/" << c.truth;
}

TEST(CompareToTruth, AgainstTheWarp) {
  const std::vector<AlignRoi> rois = {{"a", 0, 0, 100, 100}, {"b", 900, 700, 100, 100}, {"c", 450, 350, 100, 100}};
  WarpParams warp;
  warp.Tx = 14;
  warp.Ty = -10;
  warp.ThetaDeg = 0.3;
  auto none = CompareToTruth(std::nullopt, warp, rois, 1000, 800);
  ASSERT_EQ(none.PerRoiErrorPx.size(), 3u);
  for (double e : none.PerRoiErrorPx) EXPECT_TRUE(std::isnan(e));
  EXPECT_TRUE(std::isnan(none.MeanErrorPx));
  EXPECT_TRUE(std::isnan(none.MaxErrorPx));

  auto exact = CompareToTruth(WarpToSimilarity(warp, 1000, 800), warp, rois, 1000, 800);
  EXPECT_LT(exact.MaxErrorPx, 1e-9);
  // A fit shifted by (3, 4) is off by 5 everywhere.
  Similarity off = WarpToSimilarity(warp, 1000, 800);
  off.Tx += 3;
  off.Ty += 4;
  auto shifted = CompareToTruth(off, warp, rois, 1000, 800);
  for (double e : shifted.PerRoiErrorPx) EXPECT_NEAR(e, 5, 1e-9);
  EXPECT_NEAR(shifted.MeanErrorPx, 5, 1e-9);
  EXPECT_NEAR(shifted.MaxErrorPx, 5, 1e-9);

  auto empty = CompareToTruth(off, warp, {}, 1000, 800);
  EXPECT_EQ(empty.MaxErrorPx, 0);
  EXPECT_TRUE(std::isnan(empty.MeanErrorPx));
}

}  // namespace
}  // namespace quev::core
