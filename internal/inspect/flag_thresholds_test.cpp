// The tile threshold kernels: the integer forms of the strict comparisons, and the AVX2 kernel
// and the whole flag image against the plain code.
#include "inspect/flag_thresholds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "inspect/flags.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect::detail {
namespace {

using common::Isa;

// Reals around whole grey levels and at and beyond both ends (no NaN: references are finite).
std::vector<double> EdgeValues() {
  std::vector<double> out = {-1e300, 1e300, -70000.5, 70000.5, -0.0, 0.0};
  for (double g : {-2.0, -1.0, 0.0, 1.0, 17.0, 128.0, 254.0, 255.0, 256.0, 257.0, 400.0})
    for (double d : {-0.5, -1e-9, 0.0, 1e-9, 0.5}) {
      out.push_back(g + d);
      out.push_back(std::nextafter(g + d, -1e9));
      out.push_back(std::nextafter(g + d, 1e9));
    }
  return out;
}

TEST(ByteThresholds, EqualTheStrictComparisons) {
  std::vector<double> values = EdgeValues();
  values.push_back(-std::numeric_limits<double>::infinity());
  values.push_back(std::numeric_limits<double>::infinity());
  for (double T : values) {
    for (int v = 0; v < 256; ++v) {
      EXPECT_EQ(v > T, v >= aboveByte(T)) << "above " << T << " grey " << v;
      EXPECT_EQ(v < T, v <= belowByte(T)) << "below " << T << " grey " << v;
    }
  }
}

// With corners 0, 1, 0, 1 and no row weight the blend is the column weight itself, so the
// edge values reach the kernels unchanged; random corners check the blend.
TEST(ThresholdKernels, VectorEqualsPlain) {
  if (common::DetectedIsa() < Isa::Avx2) GTEST_SKIP() << "no AVX2";
  const std::vector<double> edges = EdgeValues();
  uint32_t s = 11;
  const auto rnd = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<double>(s >> 8) / (1u << 24);
  };
  const Corners direct{0, 1, 0, 1, 0};
  const Corners blend{101.25, 37.5, 240.125, 3.0625, 0.3125};
  for (int64_t n : {1, 7, 31, 1000, 1023}) {
    std::vector<double> wx(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) wx[k] = k % 3 ? edges[static_cast<size_t>(k) % edges.size()] : rnd() * 1.2 - 0.1;
    for (int sw = 0; sw < 16; ++sw) {
      const bool smooth = sw & 1, bright = sw & 2, abs = sw & 4, pct = sw & 8;
      for (const Corners& q : {direct, blend}) {
        // Every start and end parity of a run, so each lane position meets the tail.
        for (int64_t k0 : {int64_t{0}, std::min<int64_t>(n, 3)}) {
          const int64_t k1 = std::max(k0, n - (n > 5 ? 2 : 0));
          std::vector<int16_t> pa(static_cast<size_t>(n), 7), pp(pa), va(pa), vp(pa);
          pickThresholds(false, smooth, bright, abs, pct)(q, wx.data(), k0, k1, 30.5, 1.15, pa.data(), pp.data());
          pickThresholds(true, smooth, bright, abs, pct)(q, wx.data(), k0, k1, 30.5, 1.15, va.data(), vp.data());
          ASSERT_EQ(va, pa) << "abs: n " << n << " switches " << sw << " from " << k0;
          ASSERT_EQ(vp, pp) << "pct: n " << n << " switches " << sw << " from " << k0;
        }
      }
    }
  }
}

// The flag image and its count on odd sizes, short material runs and every rule combination
// are the same on the plain code and the vector one, with one worker or several.
TEST(BuildFlags, SameAtEveryLevelAndWorkerCount) {
  struct Size {
    int64_t w, h;
  } sizes[] = {{1, 1}, {7, 3}, {31, 17}, {1000, 1}, {1, 1000}, {1023, 41}};
  struct Rules {
    bool abs, pct, smooth;
  } rules[] = {{true, true, true}, {true, false, true}, {false, true, false}, {true, true, false}};
  std::vector<Isa> levels = {Isa::Plain};
  if (common::DetectedIsa() >= Isa::Avx2) levels.push_back(Isa::Avx2);
  for (const Size& sz : sizes) {
    const int64_t w = sz.w, h = sz.h;
    Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
    Regions reg{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h)), {}};
    Mask excl(static_cast<size_t>(w * h), 0);
    uint32_t s = 3;
    for (int64_t i = 0; i < w * h; ++i) {
      s = s * 1664525u + 1013904223u;
      img.Pix[i] = static_cast<uint8_t>(60 + (i % w) % 97 + (s >> 26));
      reg.Material[i] = static_cast<uint8_t>(((i % w) / 5 + (s >> 30 == 0)) % 2 + 1);
      excl[i] = (s >> 20) % 13 == 0;
    }
    for (const Rules& r : rules) {
      MaterialParams mp = DefaultParams().Materials[1];
      mp.Enabled = true;
      mp.Abs = TileRule{r.abs, 9.5, 11, 1, 1};
      mp.Pct = TileRule{r.pct, 7.25, 6, 1, 1};
      const TileRef t = buildTileRef(img, excl, 8, reg, r.smooth);
      for (Polarity pol : {Polarity::Bright, Polarity::Dark}) {
        const PolRules pr = rulesFor(pol, mp);
        const auto run = [&](Isa l, int workers, int64_t& n) {
          common::ScopedIsa cap(l);
          common::ScopedWorkers sw(workers);
          return buildFlags(img, reg, 1, pol, nullptr, &t, mp, pr, excl, &n);
        };
        int64_t n0 = 0;
        const Mask plain = run(Isa::Plain, 1, n0);
        int64_t want = 0;
        for (uint8_t f : plain) want += f != 0;
        EXPECT_EQ(n0, want);
        for (Isa l : levels)
          for (int workers : {1, 3, 8}) {
            int64_t n = 0;
            const Mask f = run(l, workers, n);
            const std::string what = std::to_string(w) + "x" + std::to_string(h) + " level " +
                                     std::to_string(static_cast<int>(l)) + " workers " + std::to_string(workers);
            EXPECT_TRUE(f == plain) << what;
            EXPECT_EQ(n, n0) << what;
          }
      }
    }
  }
}

}  // namespace
}  // namespace quev::inspect::detail
