#include "inspect/tiles.hpp"

#include <gtest/gtest.h>

#include "common/parallel.hpp"
#include "inspect/flags.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect::detail {
namespace {

TEST(TileAxis, RemainderOfHalfATileBecomesItsOwnTile) {
  struct Case { int64_t len, tile; std::vector<int64_t> bounds; } cases[] = {
      {1000, 400, {0, 400, 800, 1000}},
      {900, 400, {0, 400, 900}},
      {150, 400, {0, 150}},
      {600, 400, {0, 400, 600}},  // remainder exactly half
      {599, 400, {0, 599}},
      {51, 17, {0, 17, 34, 51}},
  };
  for (const auto& c : cases) EXPECT_EQ(tileAxis(c.len, c.tile), c.bounds) << c.len << "/" << c.tile;
}

TEST(TileRef, SmallTilesFallBackToNeighboursThenTheWholeImage) {
  // 3x3 tiles of 10x10; metal covers tile (1,1) with 10 pixels and tile (0,0) fully.
  const int64_t w = 30, h = 30;
  Image img = testing::Flat(w, h, 0);
  Regions reg = testing::OneMaterial(w, h, 0);
  auto set = [&](int64_t x, int64_t y, uint8_t m, uint8_t v) {
    reg.Material[y * w + x] = m;
    img.Pix[y * w + x] = v;
  };
  for (int64_t y = 0; y < 10; ++y)
    for (int64_t x = 0; x < 10; ++x) set(x, y, 3, 100);
  for (int64_t x = 10; x < 20; ++x) set(x, 15, 3, 210);
  // Open: 10 pixels in tile (2,2) only, too few anywhere near.
  for (int64_t x = 20; x < 30; ++x) set(x, 25, 2, 50 + static_cast<uint8_t>(x - 20));
  const TileRef t = buildTileRef(img, {}, 10, reg, false);
  ASSERT_EQ(t.nx, 3);
  ASSERT_EQ(t.ny, 3);
  EXPECT_DOUBLE_EQ(t.at(15, 15, 3), (100.0 * 100 + 210 * 10) / 110);  // 3x3 neighbourhood
  EXPECT_DOUBLE_EQ(t.at(5, 5, 3), 100);                               // own mean
  EXPECT_DOUBLE_EQ(t.at(25, 25, 2), 54.5);                            // image-wide mean
  EXPECT_EQ(t.tiles[3], 2);
  EXPECT_DOUBLE_EQ(t.minMean[3], 100);
  EXPECT_DOUBLE_EQ(t.maxMean[3], 210);
  EXPECT_FALSE(t.has[1]);
  // Excluding every open pixel leaves open without a reference.
  Mask excl(static_cast<size_t>(w * h), 0);
  for (int64_t x = 20; x < 30; ++x) excl[25 * w + x] = 1;
  EXPECT_FALSE(buildTileRef(img, excl, 10, reg, false).has[2]);
}

// Tile means of four mixed materials, with and without exclusion, equal the means taken pixel by
// pixel, on odd sizes and for any worker count.
TEST(TileRef, MeansEqualDirectSumsForEveryMaterial) {
  struct Case {
    int64_t w, h, tile;
  } cases[] = {{1, 1, 16}, {7, 3, 16}, {1000, 1, 64}, {1, 1000, 64}, {1023, 37, 100}};
  for (const Case& c : cases) {
    const int64_t w = c.w, h = c.h;
    Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
    Regions reg{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h)), {}};
    Mask excl(static_cast<size_t>(w * h), 0);
    uint32_t s = 9;
    for (int64_t i = 0; i < w * h; ++i) {
      s = s * 1664525u + 1013904223u;
      img.Pix[i] = static_cast<uint8_t>(s >> 24);
      reg.Material[i] = static_cast<uint8_t>((s >> 12) % 4);
      excl[i] = (s >> 5) % 7 == 0;
    }
    for (bool useExcl : {false, true}) {
      const Mask none;
      const Mask& ex = useExcl ? excl : none;
      const TileRef want = [&] {
        common::ScopedWorkers one(1);
        return buildTileRef(img, ex, c.tile, reg, false);
      }();
      // Own means where a tile has enough pixels, straight from the pixels.
      std::vector<int64_t> sum(static_cast<size_t>(4 * want.nx * want.ny)), cnt(sum.size());
      for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
          const int64_t i = y * w + x;
          if (useExcl && excl[i]) continue;
          const int64_t k = reg.Material[i] * want.nx * want.ny + want.yTile[y] * want.nx + want.xTile[x];
          sum[k] += img.Pix[i];
          cnt[k]++;
        }
      for (int m = 0; m < 4; ++m) {
        int64_t tiles = 0;
        for (int64_t k = 0; k < want.nx * want.ny; ++k) {
          const int64_t j = m * want.nx * want.ny + k;
          tiles += cnt[j] > 0;
          if (cnt[j] >= 64) {
            EXPECT_EQ(want.ref[m][k], static_cast<double>(sum[j]) / static_cast<double>(cnt[j]))
                << w << "x" << h << " material " << m << " tile " << k;
          }
        }
        EXPECT_EQ(want.tiles[m], tiles) << w << "x" << h << " material " << m;
      }
      for (int workers : {3, 8}) {
        common::ScopedWorkers sw(workers);
        const TileRef t = buildTileRef(img, ex, c.tile, reg, false);
        EXPECT_EQ(t.ref, want.ref) << w << "x" << h << " workers " << workers;
        EXPECT_EQ(t.tiles, want.tiles);
      }
    }
  }
}

TEST(TileRef, SmoothingBlendsBetweenTileCentres) {
  // Tile size 17 over 51 columns: centres 8, 25, 42; tile references 10, 44, 78.
  const int64_t w = 51, h = 4;
  Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) img.Pix[y * w + x] = static_cast<uint8_t>(10 + 34 * (x / 17));
  const TileRef t = buildTileRef(img, {}, 17, testing::OneMaterial(w, h, 0), true);
  ASSERT_EQ(t.nx, 3);
  for (int64_t x = 0; x <= 8; ++x) EXPECT_DOUBLE_EQ(t.at(x, 2, 0), 10) << x;
  EXPECT_DOUBLE_EQ(t.at(25, 0, 0), 44);
  for (int64_t x = 42; x <= 50; ++x) EXPECT_DOUBLE_EQ(t.at(x, 3, 0), 78) << x;
  EXPECT_DOUBLE_EQ(t.at(12, 1, 0), 10 + 34.0 * 4 / 17);
  EXPECT_DOUBLE_EQ(t.at(30, 1, 0), 44 + 34.0 * 5 / 17);
}

TEST(RulesFor, SizesPolaritiesAndFactors) {
  MaterialParams mp = DefaultParams().Materials[3];
  mp.Abs = TileRule{true, 30, 0, 5, 2};
  mp.Pct = TileRule{true, 10, 20, 0, 4};
  mp.MinArea = 8;
  PolRules b = rulesFor(Polarity::Bright, mp);
  EXPECT_TRUE(b.interval && b.abs && b.pct);
  EXPECT_EQ(b.absOff, 30);
  EXPECT_DOUBLE_EQ(b.pctMul, 1.1);
  EXPECT_EQ(b.need, (std::array<int64_t, 3>{8, 8, 8}));
  mp.MinArea = 1;
  b = rulesFor(Polarity::Bright, mp);
  EXPECT_EQ(b.need, (std::array<int64_t, 3>{3, 5, 1}));  // a size of 0 counts as 1
  const PolRules d = rulesFor(Polarity::Dark, mp);
  EXPECT_FALSE(d.abs);  // dark threshold 0
  EXPECT_DOUBLE_EQ(d.pctMul, 0.8);
  EXPECT_EQ(d.need, (std::array<int64_t, 3>{3, 0, 4}));
  mp.IntervalOff = true;
  mp.Abs.Enabled = mp.Pct.Enabled = false;
  EXPECT_FALSE(rulesFor(Polarity::Bright, mp).any());
  EXPECT_FALSE(tileRulesActive(mp));
}

TEST(BuildFlags, StrictComparisonsPerRuleAndExclusion) {
  // Metal reference 100 everywhere (one tile, mean of mostly 100s).
  const int64_t w = 20, h = 20;
  Image img = testing::Flat(w, h, 100);
  Regions reg = testing::OneMaterial(w, h, 3);
  const int64_t p130 = 0, p131 = 1, p79 = 2, p80 = 3, pLow = 4, pOther = 5, pExcl = 6;
  img.Pix[p130] = 130;
  img.Pix[p131] = 131;
  img.Pix[p79] = 79;
  img.Pix[p80] = 80;
  img.Pix[pLow] = 100;
  img.Pix[pOther] = 250;
  reg.Material[pOther] = 0;
  img.Pix[pExcl] = 250;
  Mask excl(static_cast<size_t>(w * h), 0);
  excl[pExcl] = 1;
  // Balance the sum (+30 +31 -21 -20) so the reference stays exactly 100.
  img.Pix[399] = 80;
  MaterialParams mp = DefaultParams().Materials[3];
  mp.Low = 101;
  mp.High = 130;
  mp.Abs = TileRule{true, 30, 30, 1, 1};
  mp.Pct = TileRule{true, 15, 20, 1, 1};
  const TileRef t = buildTileRef(img, excl, 400, reg, false);
  ASSERT_DOUBLE_EQ(t.at(0, 0, 3), 100);
  const auto fb = buildFlags(img, reg, 3, Polarity::Bright, nullptr, &t, mp, rulesFor(Polarity::Bright, mp), excl);
  EXPECT_EQ(fb[p130], kRulePct);                          // 130 > 115, not > 130
  EXPECT_EQ(fb[p131], kRuleInterval | kRuleAbs | kRulePct);
  EXPECT_EQ(fb[pOther], 0);
  EXPECT_EQ(fb[pExcl], 0);
  const auto fd = buildFlags(img, reg, 3, Polarity::Dark, nullptr, &t, mp, rulesFor(Polarity::Dark, mp), excl);
  EXPECT_EQ(fd[p79], kRuleInterval | kRulePct);  // abs needs below 70
  EXPECT_EQ(fd[p80], kRuleInterval);                          // 80 is not below 0.8 x 100
  EXPECT_EQ(fd[pLow], kRuleInterval);
  // Without a tile reference only the interval rule judges.
  const auto fn = buildFlags(img, reg, 3, Polarity::Bright, nullptr, nullptr, mp, rulesFor(Polarity::Bright, mp), excl);
  EXPECT_EQ(fn[p130], 0);
  EXPECT_EQ(fn[p131], kRuleInterval);
}

// The flags equal the rule definitions evaluated pixel by pixel in reals.
TEST(BuildFlags, MatchesTheRulesEvaluatedDirectly) {
  const int64_t w = 97, h = 83;
  Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  Regions reg{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h)), {}};
  Mask excl(static_cast<size_t>(w * h), 0);
  uint32_t s = 5;
  for (int64_t i = 0; i < w * h; ++i) {
    s = s * 1664525u + 1013904223u;
    img.Pix[i] = static_cast<uint8_t>(90 + (i % w) / 3 + (s >> 27));
    reg.Material[i] = static_cast<uint8_t>((s >> 13) % 5 == 0 ? 1 : 2);
    excl[i] = (s >> 20) % 11 == 0;
  }
  const std::array<bool, kMaterials> use{false, false, true, false};
  const LocalBackground bg = computeBackground(img, excl, 2, reg, use);
  MaterialParams mp = DefaultParams().Materials[2];
  mp.Low = 101.5;
  mp.High = 118.25;
  mp.Abs = TileRule{true, 6.5, 7, 1, 1};
  mp.Pct = TileRule{true, 4.75, 3.3, 1, 1};
  for (bool smooth : {false, true}) {
    const TileRef t = buildTileRef(img, excl, 16, reg, smooth);
    for (Polarity pol : {Polarity::Bright, Polarity::Dark}) {
      const PolRules r = rulesFor(pol, mp);
      for (const LocalBackground* b : {static_cast<const LocalBackground*>(nullptr), &bg}) {
        int64_t n = 0;
        const auto f = buildFlags(img, reg, 2, pol, b, &t, mp, r, excl, &n);
        int64_t bad = 0, want = 0;
        for (int64_t y = 0; y < h; ++y)
          for (int64_t x = 0; x < w; ++x) {
            const int64_t i = y * w + x;
            uint8_t bits = 0;
            if (reg.Material[i] == 2 && !excl[i]) {
              const double v = img.Pix[i], u = b ? b->value(i, 2) : v, tv = t.at(x, y, 2);
              const bool bright = pol == Polarity::Bright;
              if (bright ? u > mp.High : u < mp.Low) bits |= kRuleInterval;
              if (bright ? v > tv + r.absOff : v < tv - r.absOff) bits |= kRuleAbs;
              if (bright ? v > tv * r.pctMul : v < tv * r.pctMul) bits |= kRulePct;
            }
            bad += f[i] != bits;
            want += bits != 0;
          }
        EXPECT_EQ(bad, 0) << "smooth " << smooth << " polarity " << int(pol) << " background " << (b != nullptr);
        EXPECT_EQ(n, want);
        EXPECT_GT(want, 50);
      }
    }
  }
}

}  // namespace
}  // namespace quev::inspect::detail
