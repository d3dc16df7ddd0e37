#include "core/rng.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "common/format.hpp"

namespace quev::core {
namespace {

TEST(Rng, KnownStreams) {
  Rng r0(0);
  EXPECT_EQ(r0.state().a, 0x64625032u);
  EXPECT_EQ(r0.state().b, 0xd9c0799cu);
  EXPECT_EQ(r0.state().c, 0xaf362e10u);
  EXPECT_EQ(r0.state().d, 0x7fa88912u);
  struct Case { uint32_t seed, first, second; } cases[] = {
      {0, 0xbdcb52e1u, 0x823cc144u},
      {1, 0x2694a39cu, 0x2af58fdcu},
      {0xFFFFFFFFu, 0x9000a644u, 0x5ef5052fu},
  };
  for (const auto& c : cases) {
    Rng r(c.seed);
    EXPECT_EQ(r.Next(), c.first) << c.seed;
    EXPECT_EQ(r.Next(), c.second) << c.seed;
  }
}

TEST(Rng, NextIntAndRange) {
  Rng r(1);
  std::vector<int64_t> got;
  for (int i = 0; i < 5; ++i) got.push_back(r.NextInt(10));
  EXPECT_EQ(got, (std::vector<int64_t>{1, 1, 6, 9, 4}));
  Rng one(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(one.NextInt(1), 0);
  // u just below 1 must still give n-1: force the largest output.
  Rng::State st = Rng(3).state();
  st.a = 0xFFFFFFFEu, st.b = 0, st.d = 0;  // t = a + b + d + 1 = 0xFFFFFFFF
  Rng big = Rng::FromState(st);
  EXPECT_EQ(big.NextInt(1000000000), 999999999);
}

TEST(Rng, GaussianTakesTwoStepsForAPair) {
  Rng r(1);
  double g1 = r.NextGaussian();
  double g2 = r.NextGaussian();
  EXPECT_EQ(common::FormatReal(g1), "0.9606122827444059");
  EXPECT_EQ(common::FormatReal(g2), "1.6917679210594516");
  Rng ref(1);
  ref.Next();
  ref.Next();
  EXPECT_EQ(r.Next(), ref.Next());
}

TEST(Rng, SameSeedSameStreamForever) {
  Rng x(0xFFFFFFFFu), y(0xFFFFFFFFu), z(0);
  bool differs = false;
  for (int i = 0; i < 10000; ++i) {
    uint32_t a = x.Next();
    ASSERT_EQ(a, y.Next());
    differs |= a != z.Next();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace quev::core
