#include "inspect/components.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "common/parallel.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect::detail {
namespace {

using testing::Pattern;

// Components of the set pixels as (area, x, y, w, h), sorted.
using Box = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t>;

std::vector<Box> Components(const std::vector<uint8_t>& img, int64_t w, int64_t h) {
  const RunTable t = extractRunsBit(img, 255, w, h);
  int32_t n = 0;
  const auto label = labelRuns(t, n);
  std::vector<int64_t> area(n, 0), x0(n, w), y0(n, h), x1(n, -1), y1(n, -1);
  for (size_t r = 0; r < t.runs.size(); ++r) {
    const int32_t l = label[r];
    const Run& run = t.runs[r];
    area[l] += run.x1 - run.x0 + 1;
    x0[l] = std::min<int64_t>(x0[l], run.x0);
    x1[l] = std::max<int64_t>(x1[l], run.x1);
    y0[l] = std::min<int64_t>(y0[l], run.y);
    y1[l] = std::max<int64_t>(y1[l], run.y);
  }
  std::vector<Box> out;
  for (int32_t l = 0; l < n; ++l) out.emplace_back(area[l], x0[l], y0[l], x1[l] - x0[l] + 1, y1[l] - y0[l] + 1);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Components, EightConnectivityOnRuns) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Box> want;
  } cases[] = {
      {"diagonal touch", {"........", ".....#..", "......#."}, {{2, 5, 1, 2, 2}}},
      {"one column apart", {"........", ".....#..", ".......#"}, {{1, 5, 1, 1, 1}, {1, 7, 2, 1, 1}}},
      {"runs meeting at a corner", {"...#####..", "........##"}, {{7, 3, 0, 7, 2}}},
      {"u shape joined only in the last row", {"#...#", "#...#", "#...#", "#####"}, {{11, 0, 0, 5, 4}}},
      {"several runs bridged below", {"##.##.##", ".######.", "#......#"}, {{14, 0, 0, 8, 3}}},
      {"empty", {"....", "...."}, {}},
  };
  for (auto& c : cases) {
    const int64_t w = static_cast<int64_t>(c.rows[0].size()), h = static_cast<int64_t>(c.rows.size());
    std::sort(c.want.begin(), c.want.end());
    EXPECT_EQ(Components(Pattern(c.rows), w, h), c.want) << c.name;
  }
}

TEST(Components, LabelsFollowTheFirstRunInRasterOrder) {
  // The right-hand group starts higher, so it is component 0 although it is merged late.
  const RunTable t = extractRunsBit(Pattern({"....#", "#...#", "#.###"}), 255, 5, 3);
  int32_t n = 0;
  const auto label = labelRuns(t, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(label, (std::vector<int32_t>{0, 1, 0, 1, 0}));
}

TEST(Components, MatchesTheLibraryLabellingOnNoise) {
  const int w = 211, h = 157;
  std::vector<uint8_t> img(static_cast<size_t>(w * h));
  uint32_t s = 99;
  for (auto& v : img) {
    s = s * 1664525u + 1013904223u;
    v = (s >> 24) < 110 ? 1 : 0;
  }
  cv::Mat src(h, w, CV_8UC1, img.data()), labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(src, labels, stats, centroids, 8, CV_32S);
  std::vector<Box> want;
  for (int i = 1; i < n; ++i) {
    want.emplace_back(stats.at<int>(i, cv::CC_STAT_AREA), stats.at<int>(i, cv::CC_STAT_LEFT),
                      stats.at<int>(i, cv::CC_STAT_TOP), stats.at<int>(i, cv::CC_STAT_WIDTH),
                      stats.at<int>(i, cv::CC_STAT_HEIGHT));
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Components(img, w, h), want);
}

// The run table against a pixel-by-pixel scan: widths around the sixteen-pixel steps, runs
// that cross them, the last column, and a mask of one bit.
TEST(Components, RunsMatchAPlainScan) {
  struct Case { int64_t w, h; uint32_t below; uint8_t mask; } cases[] = {
      {1, 1, 128, 255}, {7, 3, 128, 255}, {15, 5, 200, 255}, {16, 4, 128, 255}, {17, 4, 240, 255},
      {31, 17, 128, 255}, {1000, 1, 250, 255}, {1, 1000, 128, 255}, {1023, 9, 128, 4}, {1023, 9, 30, 255},
      // Sparse: long clear stretches, runs next to them and at the row's end.
      {1023, 9, 1, 255}, {64, 40, 1, 255}, {65, 40, 2, 255}, {130, 50, 3, 2}};
  for (const auto& c : cases) {
    std::vector<uint8_t> img(static_cast<size_t>(c.w * c.h));
    uint32_t s = 17;
    for (auto& v : img) {
      s = s * 1664525u + 1013904223u;
      v = (s >> 24) < c.below ? static_cast<uint8_t>(1 + (s >> 8) % 255) : 0;
    }
    std::vector<std::tuple<int32_t, int32_t, int32_t>> want;
    for (int64_t y = 0; y < c.h; ++y)
      for (int64_t x = 0; x < c.w;) {
        if (!(img[y * c.w + x] & c.mask)) { ++x; continue; }
        int64_t e = x;
        while (e + 1 < c.w && (img[y * c.w + e + 1] & c.mask)) ++e;
        want.emplace_back(y, x, e);
        x = e + 1;
      }
    const RunTable t = extractRunsBit(img, c.mask, c.w, c.h);
    std::vector<std::tuple<int32_t, int32_t, int32_t>> got;
    for (const detail::Run& r : t.runs) got.emplace_back(r.y, r.x0, r.x1);
    EXPECT_EQ(got, want) << c.w << "x" << c.h << " mask " << int{c.mask};
    // Several masks in one pass give each mask's own table.
    const uint8_t masks[] = {c.mask, 1, 255};
    const std::vector<RunTable> all = extractRunsBits(img, masks, c.w, c.h);
    ASSERT_EQ(all.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const RunTable one = extractRunsBit(img, masks[i], c.w, c.h);
      std::vector<std::tuple<int32_t, int32_t, int32_t>> a, b;
      for (const detail::Run& r : all[i].runs) a.emplace_back(r.y, r.x0, r.x1);
      for (const detail::Run& r : one.runs) b.emplace_back(r.y, r.x0, r.x1);
      EXPECT_EQ(a, b) << c.w << "x" << c.h << " mask " << int{masks[i]};
      EXPECT_EQ(all[i].rowStart, one.rowStart) << c.w << "x" << c.h << " mask " << int{masks[i]};
    }
  }
}

// Blocks of rows and of runs are split by the worker count; the labels must not be.
TEST(Components, SameLabelsForAnyWorkerCount) {
  struct Case { int64_t w, h; uint32_t below; } cases[] = {{1, 1, 256}, {7, 3, 128}, {1000, 1, 128}, {1, 1000, 128},
                                                            {313, 241, 110}, {313, 241, 200}};
  for (const auto& c : cases) {
    std::vector<uint8_t> img(static_cast<size_t>(c.w * c.h));
    uint32_t s = 5;
    for (auto& v : img) {
      s = s * 1664525u + 1013904223u;
      v = (s >> 24) < c.below ? 1 : 0;
    }
    auto labels = [&](int workers) {
      common::ScopedWorkers sw(workers);
      const RunTable t = extractRunsBit(img, 255, c.w, c.h);
      int32_t n = 0;
      auto label = labelRuns(t, n);
      return std::pair{n, label};
    };
    const auto want = labels(1);
    for (int workers : {2, 3, 16, 61}) EXPECT_EQ(labels(workers), want) << c.w << "x" << c.h << " " << workers;
  }
}

TEST(AcceptRules, SizeLimitsApplyPerRule) {
  // Row 0: a 2-pixel interval group; row 2: a 3-pixel and a 1-pixel interval group.
  std::vector<uint8_t> flags = Pattern({"##......", "........", "###...#."});
  const auto a = acceptRules(flags, 8, 3, {3, 0, 0});
  EXPECT_EQ(a.dropped, 2);
  EXPECT_EQ(a.mask, Pattern({"........", "........", "###....."}));
  // The 2-pixel group also breaks abs, which needs only 1 pixel: it survives with bit 2 only.
  flags[0] |= kRuleAbs;
  flags[1] |= kRuleAbs;
  const auto b = acceptRules(flags, 8, 3, {3, 1, 0});
  EXPECT_EQ(b.dropped, 1);
  EXPECT_EQ(b.mask[0], kRuleAbs);
  EXPECT_EQ(b.mask[1], kRuleAbs);
  EXPECT_EQ(b.mask[16], kRuleInterval);
}

TEST(AnalyzeAccepted, RecordsPeakAndMergedRules) {
  // A bright group of three metal pixels; the two with the largest excess tie, the upper wins.
  const int64_t w = 6, h = 3;
  Image img = testing::Flat(w, h, 100);
  img.Pix[2] = 220;      // (2, 0)
  img.Pix[w + 1] = 220;  // (1, 1)
  img.Pix[w + 2] = 210;  // (2, 1)
  std::vector<uint8_t> acc(static_cast<size_t>(w * h), 0);
  acc[2] = kRuleInterval;
  acc[w + 1] = kRuleInterval;
  acc[w + 2] = kRuleInterval | kRuleAbs;  // touching accepted components merge
  MaterialParams mp = DefaultParams().Materials[3];
  mp.High = 200;
  const auto d = analyzeAccepted(img, acc, 3, Polarity::Bright, mp, rulesFor(Polarity::Bright, mp), nullptr, nullptr);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].Area, 3);
  EXPECT_EQ(d[0].BBox, (Rect{1, 0, 2, 2}));
  EXPECT_DOUBLE_EQ(d[0].CentroidX, 5.0 / 3);
  EXPECT_DOUBLE_EQ(d[0].CentroidY, 2.0 / 3);
  EXPECT_EQ(d[0].PeakGV, 220);
  EXPECT_EQ(d[0].Excess, 20);
  EXPECT_DOUBLE_EQ(d[0].MeanGV, 650.0 / 3);
  EXPECT_EQ(d[0].Rules, kRuleInterval | kRuleAbs);
  EXPECT_EQ(d[0].Material, Material::Metal);
}

// Dark groups measure below their limits: the darkest pixel is the peak and its excess is how
// far it lies below Low (interval) or below the tile reference less the offset (abs).
TEST(AnalyzeAccepted, DarkPeakAndExcess) {
  const int64_t w = 20, h = 20;
  struct Case {
    const char* name;
    uint8_t rules;
    double wantExcess;
  } cases[] = {
      {"interval: Low 100 - 85", kRuleInterval, 15},
      {"abs: (150 - 30) - 85", kRuleAbs, 35},
      {"both: the larger", kRuleInterval | kRuleAbs, 35},
  };
  for (const auto& c : cases) {
    Image img = testing::Flat(w, h, 150);
    img.Pix[0] = 85;
    img.Pix[1] = 90;
    img.Pix[2] = 215;  // these two keep the tile mean at exactly 150
    img.Pix[3] = 210;
    const Regions reg = testing::OneMaterial(w, h, 0);
    const TileRef t = buildTileRef(img, {}, 400, reg, false);
    MaterialParams mp = DefaultParams().Materials[0];
    mp.Low = 100;
    mp.Abs = TileRule{true, 30, 30, 1, 1};
    std::vector<uint8_t> acc(static_cast<size_t>(w * h), 0);
    acc[0] = acc[1] = c.rules;
    const auto d = analyzeAccepted(img, acc, 0, Polarity::Dark, mp, rulesFor(Polarity::Dark, mp), nullptr, &t);
    ASSERT_EQ(d.size(), 1u) << c.name;
    EXPECT_EQ(d[0].Polarity, Polarity::Dark) << c.name;
    EXPECT_EQ(d[0].PeakGV, 85) << c.name;
    EXPECT_DOUBLE_EQ(d[0].Excess, c.wantExcess) << c.name;
  }
}

TEST(AnalyzeAccepted, TileCandidateCanBeatTheIntervalExcess) {
  // Corrected value 210 against High 200 gives 10; abs with reference 150 and offset 30 at 215
  // gives 35.
  const int64_t w = 20, h = 20;
  Image img = testing::Flat(w, h, 150);
  img.Pix[0] = 215;
  img.Pix[1] = 85;  // keeps the tile mean at exactly 150
  const Regions reg = testing::OneMaterial(w, h, 0);
  LocalBackground bg;
  bg.resid.assign(static_cast<size_t>(w * h), 0);
  bg.use[0] = true;
  bg.count[0] = 1;
  bg.anchor[0] = 210;
  const TileRef t = buildTileRef(img, {}, 400, reg, false);
  MaterialParams mp = DefaultParams().Materials[0];
  mp.High = 200;
  mp.Abs = TileRule{true, 30, 30, 1, 1};
  std::vector<uint8_t> acc(static_cast<size_t>(w * h), 0);
  acc[0] = kRuleInterval | kRuleAbs;
  const auto rules = rulesFor(Polarity::Bright, mp);
  auto d = analyzeAccepted(img, acc, 0, Polarity::Bright, mp, rules, &bg, &t);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_DOUBLE_EQ(d[0].Excess, 35);
  acc[0] = kRuleInterval;
  d = analyzeAccepted(img, acc, 0, Polarity::Bright, mp, rules, &bg, &t);
  EXPECT_DOUBLE_EQ(d[0].Excess, 10);
}

}  // namespace
}  // namespace quev::inspect::detail
