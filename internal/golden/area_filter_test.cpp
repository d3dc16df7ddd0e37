// Area filter: blob removal, hole filling and agreement with the OpenCV component oracle.
#include "golden/area_filter.hpp"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/rng.hpp"
#include "golden/board.hpp"
#include "golden/board_decode.hpp"

namespace quev::golden {
namespace {

// Builds a mask from rows of '#' (set) and '.' (clear).
Mask Draw(std::vector<std::string> rows) {
  Mask m = NewMask(static_cast<int64_t>(rows[0].size()), static_cast<int64_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) m.Pix[y * m.W + x] = rows[y][x] == '#';
  return m;
}

TEST(AreaFilter, BlobsAndHoles) {
  struct Case {
    const char* name;
    std::vector<std::string> in;
    int64_t minArea;
    bool holes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"4-pixel blob goes, 5-pixel blob stays",
       {"##.....", "##..###", ".....##", "......."}, 5, false,
       {".......", "....###", ".....##", "......."}},
      {"corner contact joins blobs",
       {"##.....", "##.....", "..###..", "......."}, 5, false,
       {"##.....", "##.....", "..###..", "......."}},
      {"minimum 1 keeps everything", {"#...", "..#."}, 1, true, {"#...", "..#."}},
      {"minimum 0 keeps everything", {"#...", "..#."}, 0, true, {"#...", "..#."}},
      {"small hole filled, border gap kept",
       {"######", "#.####", "######", "####..", "######"}, 3, true,
       {"######", "######", "######", "####..", "######"}},
      {"holes touching at a corner are separate",
       {"#######", "#.#####", "##.####", "#######", "#######"}, 2, true,
       {"#######", "#######", "#######", "#######", "#######"}},
      {"a removed speck counts toward its hole",
       {"#######", "#.....#", "#..#..#", "#.....#", "#######"}, 16, true,
       {"#######", "#######", "#######", "#######", "#######"}},
      {"a hole as large as the minimum stays, counting its removed speck",
       {"#######", "#.....#", "#..#..#", "#.....#", "#######"}, 15, true,
       {"#######", "#.....#", "#.....#", "#.....#", "#######"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AreaFilter(Draw(c.in), c.minArea, c.holes)->Pix, Draw(c.want).Pix);
  }
}

TEST(AreaFilter, InvalidAndMissing) {
  const Mask bad{3, 3, {1, 1}};
  EXPECT_EQ(AreaFilter(bad, 5, true)->Pix, bad.Pix);
  EXPECT_FALSE(AreaFilter(std::optional<Mask>{}, 5, true)->has_value());
}

// The filter and the board reader share one size limit: what a board may hold is filtered, and
// anything larger is refused with an error instead of coming back unfiltered.
TEST(AreaFilter, OneSizeLimitWithTheBoard) {
  struct Case {
    int64_t w, h;
    bool fits;
  } cases[] = {{65535, 32767, false}, {46339, 46339, false}, {46338, 46338, true}, {65535, 32766, false},
               {65535, 32765, true}, {1, 1, true}, {65536, 1, false}, {0, 5, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(MaskSizeFits(c.w, c.h), c.fits) << c.w << "x" << c.h;
    EXPECT_EQ(detail::CheckSize(c.w, c.h).empty(), c.fits) << c.w << "x" << c.h;
  }
  // Refused before any pixel is looked at (the mask below has none).
  auto big = AreaFilter(Mask{65535, 32767, {}}, 5, true);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().Message(), "golden: mask 65535x32767 is too large to filter");
  EXPECT_FALSE(AreaFilter(std::optional<Mask>(Mask{65535, 32767, {}}), 5, false));
}

// The filter rebuilt from OpenCV's component statistics.
Mask OracleFilter(const Mask& m, int minArea) {
  cv::Mat src(static_cast<int>(m.H), static_cast<int>(m.W), CV_8UC1, const_cast<uint8_t*>(m.Pix.data()));
  cv::Mat labels, stats, centroids;
  cv::connectedComponentsWithStats(src, labels, stats, centroids, 8, CV_32S);
  Mask out = NewMask(m.W, m.H);
  for (int64_t i = 0; i < m.W * m.H; ++i) {
    const int l = labels.at<int>(static_cast<int>(i));
    out.Pix[i] = l > 0 && stats.at<int>(l, cv::CC_STAT_AREA) >= minArea;
  }
  cv::Mat clear(src.size(), CV_8UC1);
  for (int64_t i = 0; i < m.W * m.H; ++i) clear.data[i] = out.Pix[i] == 0;
  cv::connectedComponentsWithStats(clear, labels, stats, centroids, 4, CV_32S);
  for (int64_t i = 0; i < m.W * m.H; ++i) {
    const int l = labels.at<int>(static_cast<int>(i));
    if (l == 0) continue;
    const int x = stats.at<int>(l, cv::CC_STAT_LEFT), y = stats.at<int>(l, cv::CC_STAT_TOP);
    const int w = stats.at<int>(l, cv::CC_STAT_WIDTH), h = stats.at<int>(l, cv::CC_STAT_HEIGHT);
    const bool border = x == 0 || y == 0 || x + w == m.W || y + h == m.H;
    if (!border && stats.at<int>(l, cv::CC_STAT_AREA) < minArea) out.Pix[i] = 1;
  }
  return out;
}

TEST(AreaFilter, MatchesComponentOracle) {
  core::Rng rng = core::NewRng(11);
  for (double density : {0.3, 0.55, 0.8}) {
    Mask m = NewMask(97, 61);
    for (auto& p : m.Pix) p = rng.Uniform() < density;
    for (int minArea : {2, 5, 40}) {
      SCOPED_TRACE(testing::Message() << "density " << density << " min " << minArea);
      EXPECT_EQ(AreaFilter(m, minArea, true)->Pix, OracleFilter(m, minArea).Pix);
    }
  }
}

}  // namespace
}  // namespace quev::golden
