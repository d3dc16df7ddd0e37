#include "inspect/background.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect::detail {
namespace {

constexpr std::array<bool, kMaterials> kAll{true, true, true, true};

// The plain code and every vector level this processor has.
std::vector<common::Isa> Levels() {
  std::vector<common::Isa> out{common::Isa::Plain};
  for (common::Isa l : {common::Isa::Avx2, common::Isa::Avx512})
    if (common::DetectedIsa() >= l) out.push_back(l);
  return out;
}

TEST(Background, EvenWindowTakesTheUpperMiddleValue) {
  // Only four pixels of material 1 in the 3x3 window of (1, 1): 10, 20, 30, 40.
  Image img{3, 3, {10, 99, 20, 99, 30, 99, 40, 99, 99}};
  Regions reg{3, 3, {1, 0, 1, 0, 1, 0, 1, 0, 0}, {}};
  const auto bg = computeBackground(img, {}, 1, reg, {false, true, false, false});
  EXPECT_EQ(30 - bg.resid[4], 30);  // pixel (1, 1) has value 30 and median 30
  // (0, 0): window holds 10, 30 -> upper middle 30.
  EXPECT_EQ(bg.resid[0], 10 - 30);
  EXPECT_EQ(bg.count[1], 4);
  EXPECT_FALSE(bg.active(0));  // not asked for
  EXPECT_EQ(bg.resid[1], 0);
}

TEST(Background, LonePixelHasItsOwnMedian) {
  Image img = testing::Flat(5, 5, 50);
  img.Pix[12] = 200;
  Regions reg = testing::OneMaterial(5, 5, 0);
  reg.Material[12] = 3;
  const auto bg = computeBackground(img, {}, 2, reg, kAll);
  EXPECT_EQ(bg.resid[12], 0);
  EXPECT_EQ(bg.count[3], 1);
  EXPECT_EQ(bg.anchor[3], 200);
  EXPECT_EQ(bg.count[0], 24);
}

TEST(Background, FullyExcludedMaterialIsNotActive) {
  Image img = testing::Flat(4, 4, 80);
  Regions reg = testing::OneMaterial(4, 4, 0);
  reg.Material[5] = 2;
  Mask excl(16, 0);
  excl[5] = 1;
  const auto bg = computeBackground(img, excl, 1, reg, kAll);
  EXPECT_FALSE(bg.active(2));
  EXPECT_EQ(bg.count[2], 0);
  EXPECT_EQ(bg.minmax(2), (std::pair<uint8_t, uint8_t>{0, 0}));
  EXPECT_TRUE(bg.active(0));
  EXPECT_EQ(bg.count[0], 15);
}

TEST(Background, MinmaxRoundsHalvesAwayFromZeroAndClamps) {
  LocalBackground bg;
  bg.count[0] = 1;
  bg.minD[0] = -3;
  bg.maxD[0] = 0;
  bg.anchor[0] = 2.5;
  EXPECT_EQ(bg.minmax(0).first, 0);
  bg.anchor[0] = 254.5;
  EXPECT_EQ(bg.minmax(0).second, 255);
  bg.minD[0] = -2;
  bg.anchor[0] = 10.5;
  EXPECT_EQ(bg.minmax(0).first, 9);  // 8.5 -> 9
}

TEST(Background, CorrectedValuesKeepTheMeanAndRemoveShading) {
  // A left-to-right ramp with one bright pixel: its corrected value stands out by the same step.
  Image img{40, 9, std::vector<uint8_t>(360)};
  for (int64_t y = 0; y < 9; ++y)
    for (int64_t x = 0; x < 40; ++x) img.Pix[y * 40 + x] = static_cast<uint8_t>(60 + 2 * x);
  img.Pix[4 * 40 + 20] += 30;
  const auto reg = testing::OneMaterial(40, 9, 0);
  const auto bg = computeBackground(img, {}, 3, reg, kAll);
  EXPECT_EQ(bg.resid[4 * 40 + 20], 30);
  EXPECT_EQ(bg.resid[4 * 40 + 10], 0);
  EXPECT_DOUBLE_EQ(bg.mean(0), (bg.sumV[0]) / 360);
  EXPECT_NEAR(bg.value(4 * 40 + 20, 0) - bg.value(4 * 40 + 10, 0), 30, 1e-12);
}

// Interior medians of a single material with no exclusion equal the library's median filter.
TEST(Background, InteriorMediansMatchTheLibraryMedianFilter) {
  const int64_t w = 97, h = 61;
  Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  uint32_t s = 7;
  for (auto& v : img.Pix) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(s >> 24);
  }
  const auto reg = testing::OneMaterial(w, h, 1);
  for (int r : {1, 2, 5, 8}) {
    const auto bg = computeBackground(img, {}, r, reg, kAll);
    cv::Mat src(static_cast<int>(h), static_cast<int>(w), CV_8UC1, img.Pix.data()), dst;
    cv::medianBlur(src, dst, 2 * r + 1);
    int64_t bad = 0;
    for (int64_t y = r; y < h - r; ++y)
      for (int64_t x = r; x < w - r; ++x) {
        const int median = img.Pix[y * w + x] - bg.resid[y * w + x];
        bad += median != dst.at<uint8_t>(static_cast<int>(y), static_cast<int>(x));
      }
    EXPECT_EQ(bad, 0) << "radius " << r;
  }
}

// The sliding median against a brute-force one over mixed materials, with exclusion and with
// windows that hold only a few eligible pixels (where the sliding counts are rebuilt).
TEST(Background, SlidingMedianMatchesBruteForce) {
  struct Case {
    const char* name;
    int64_t radius;
    uint32_t excludedOf16;  // share of excluded pixels, in sixteenths
  } cases[] = {{"dense", 3, 1}, {"sparse", 4, 14}, {"nearly empty", 2, 15}};
  for (const auto& c : cases) {
    const int64_t w = 37, h = 29;
    Image img = testing::Flat(w, h, 0);
    Regions reg = testing::OneMaterial(w, h, 0);
    Mask excl(static_cast<size_t>(w * h), 0);
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int64_t i = 0; i < w * h; ++i) {
      img.Pix[static_cast<size_t>(i)] = static_cast<uint8_t>(next() >> 24);
      reg.Material[static_cast<size_t>(i)] = static_cast<uint8_t>((i % w) / 10 + (i / w) / 15) % kMaterials;
      excl[static_cast<size_t>(i)] = (next() >> 28) < c.excludedOf16 ? 1 : 0;
    }
    const std::array<bool, kMaterials> use{true, false, true, true};
    const auto bg = computeBackground(img, excl, c.radius, reg, use);
    std::array<double, kMaterials> medianSum{};
    std::array<int64_t, kMaterials> count{};
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y * w + x);
        const int m = reg.Material[i];
        if (!use[m] || excl[i]) {
          EXPECT_EQ(bg.resid[i], 0) << c.name << " " << x << "," << y;
          continue;
        }
        std::vector<uint8_t> window;
        for (int64_t yy = std::max<int64_t>(0, y - c.radius); yy <= std::min(h - 1, y + c.radius); ++yy)
          for (int64_t xx = std::max<int64_t>(0, x - c.radius); xx <= std::min(w - 1, x + c.radius); ++xx) {
            const size_t j = static_cast<size_t>(yy * w + xx);
            if (reg.Material[j] == m && !excl[j]) window.push_back(img.Pix[j]);
          }
        std::sort(window.begin(), window.end());
        const int median = window[window.size() / 2];
        ASSERT_EQ(bg.resid[i], img.Pix[i] - median) << c.name << " " << x << "," << y;
        medianSum[m] += median;
        count[m]++;
      }
    for (int m = 0; m < kMaterials; ++m) {
      EXPECT_EQ(bg.count[m], use[m] ? count[m] : 0) << c.name << " material " << m;
      if (count[m] > 0 && use[m]) {
        EXPECT_NEAR(bg.anchor[m], medianSum[m] / static_cast<double>(count[m]), 1e-9) << c.name;
      }
    }
  }
}

// The median against a plain nth_element of each window: odd sizes smaller and larger than a
// window, holes that leave windows with one pixel or none of a material, and several worker
// counts, so the edges of the rows a worker takes fall inside the windows. Every vector level
// the processor has runs the same table: widths below, at and past a register or a band of
// columns, and excluded rows that empty whole window heights.
TEST(Background, MedianMatchesPlainMedianForAnyWorkers) {
  struct Case {
    const char* name;
    int64_t w, h, radius;
    uint32_t excludedOf16;
    int materials;  // materials in stripes of 3x5 pixels
    int64_t emptyRows = 0;  // rows from h / 2 with no pixel taking part
  } cases[] = {
      {"1x1", 1, 1, 2, 0, 1},         {"one row", 53, 1, 3, 2, 2},   {"one column", 1, 71, 4, 2, 2},
      {"under a window", 5, 3, 8, 4, 3}, {"odd, r1", 31, 17, 1, 3, 4}, {"odd, r16", 41, 131, 16, 6, 2},
      {"tall, many batches", 19, 203, 5, 1, 3}, {"mostly holes", 29, 77, 2, 15, 4},
      {"wide", 601, 9, 7, 2, 3},
      {"7 wide", 7, 45, 3, 3, 2, 4},  {"31 wide", 31, 23, 9, 2, 3}, {"1000x1", 1000, 1, 6, 2, 2},
      {"1x1000", 1, 1000, 6, 2, 2, 7}, {"1000 wide, one material", 1000, 37, 8, 0, 1, 9},
      {"1023x769", 1023, 769, 4, 1, 3, 6},    {"257 wide, a last band of one column", 257, 19, 5, 2, 3},
      {"r200, past the vector counts", 23, 9, 200, 2, 2},
  };
  for (const auto& c : cases) {
    const int64_t w = c.w, h = c.h, n = w * h;
    Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(n))};
    Regions reg = testing::OneMaterial(w, h, 0);
    Mask excl(static_cast<size_t>(n), 0);
    uint32_t state = 99;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int64_t i = 0; i < n; ++i) {
      const int64_t x = i % w, y = i / w;
      // Values near the coarse bin edges as well as spread over the whole range.
      img.Pix[i] = static_cast<uint8_t>(i % 3 ? next() >> 24 : 16 * (next() >> 28) + (i % 2 ? 15 : 0));
      reg.Material[i] = static_cast<uint8_t>((x / 3 + y / 5) % c.materials);
      excl[i] = (next() >> 28) < c.excludedOf16;
    }
    // A fully excluded block empties whole windows.
    for (int64_t y = h / 3; y < std::min(h, h / 3 + 2 * c.radius + 2); ++y)
      for (int64_t x = 0; x < std::min<int64_t>(w, 2 * c.radius + 2); ++x) excl[y * w + x] = 1;
    for (int64_t y = h / 2; y < std::min(h, h / 2 + c.emptyRows); ++y)
      for (int64_t x = 0; x < w; ++x) excl[y * w + x] = 1;
    std::vector<int16_t> want(static_cast<size_t>(n), 0);
    std::array<int64_t, kMaterials> count{};
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) {
        const int64_t i = y * w + x;
        const int m = reg.Material[i];
        if (excl[i]) continue;
        std::vector<uint8_t> win;
        for (int64_t yy = std::max<int64_t>(0, y - c.radius); yy <= std::min(h - 1, y + c.radius); ++yy)
          for (int64_t xx = std::max<int64_t>(0, x - c.radius); xx <= std::min(w - 1, x + c.radius); ++xx)
            if (reg.Material[yy * w + xx] == m && !excl[yy * w + xx]) win.push_back(img.Pix[yy * w + xx]);
        std::nth_element(win.begin(), win.begin() + win.size() / 2, win.end());
        want[i] = static_cast<int16_t>(img.Pix[i] - win[win.size() / 2]);
        count[m]++;
      }
    for (const common::Isa isa : Levels()) {
      common::ScopedIsa cap(isa);
      for (int workers : {1, 2, 3, 7}) {
        common::ScopedWorkers sw(workers);
        const auto bg = computeBackground(img, excl, c.radius, reg, kAll);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), bg.resid.begin(), bg.resid.end()))
            << c.name << ", level " << static_cast<int>(isa) << ", " << workers << " workers";
        EXPECT_EQ(bg.count, count) << c.name << ", level " << static_cast<int>(isa) << ", " << workers << " workers";
      }
    }
  }
}

// Windows of (2 * 127 + 1)^2 pixels take the 16-bit vector counts past 32767, where a signed
// comparison would go wrong: every level must give the plain results.
TEST(Background, LargestVectorWindowMatchesPlain) {
  const int64_t w = 256, h = 300, r = 127;
  Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  Regions reg = testing::OneMaterial(w, h, 0);
  uint32_t state = 5;
  for (int64_t i = 0; i < w * h; ++i) {
    state = state * 1664525u + 1013904223u;
    img.Pix[i] = static_cast<uint8_t>(state >> 24);
    reg.Material[i] = (i % w) > 200 && (i / w) > 250 ? 2 : 0;  // a corner of a second material
  }
  const auto plain = [&] {
    common::ScopedIsa cap(common::Isa::Plain);
    return computeBackground(img, {}, r, reg, kAll);
  }();
  for (const common::Isa isa : Levels()) {
    common::ScopedIsa cap(isa);
    const auto bg = computeBackground(img, {}, r, reg, kAll);
    EXPECT_EQ(bg.resid, plain.resid) << "level " << static_cast<int>(isa);
    EXPECT_EQ(bg.count, plain.count);
    EXPECT_EQ(bg.sumDD, plain.sumDD);
    EXPECT_EQ(bg.anchor, plain.anchor);
    EXPECT_EQ(bg.minD, plain.minD);
    EXPECT_EQ(bg.maxD, plain.maxD);
  }
}

TEST(Background, SameResultWithOneOrManyWorkers) {
  const int64_t w = 83, h = 71;
  Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  Regions reg = testing::OneMaterial(w, h, 0);
  Mask excl(static_cast<size_t>(w * h), 0);
  for (int64_t i = 0; i < w * h; ++i) {
    img.Pix[i] = static_cast<uint8_t>((i * 131) % 251);
    reg.Material[i] = static_cast<uint8_t>(((i % w) / 20 + (i / w) / 15) % 4);
    excl[i] = i % 13 == 0;
  }
  auto run = [&](int n) {
    common::ScopedWorkers sw(n);
    return computeBackground(img, excl, 4, reg, kAll);
  };
  const auto a = run(1), b = run(9);
  EXPECT_EQ(a.resid, b.resid);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.sumDD, b.sumDD);
  EXPECT_EQ(a.anchor, b.anchor);
  EXPECT_EQ(a.minD, b.minD);
  EXPECT_EQ(a.maxD, b.maxD);
}

}  // namespace
}  // namespace quev::inspect::detail
