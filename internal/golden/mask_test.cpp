// Mask queries, thresholding and the set operations.
#include "golden/mask.hpp"

#include <gtest/gtest.h>

namespace quev::golden {
namespace {

Mask Of(int64_t w, int64_t h, std::vector<uint8_t> pix) { return Mask{w, h, std::move(pix)}; }

TEST(Mask, QueriesTreatAnyNonZeroAsSet) {
  const Mask m = Of(3, 2, {0, 5, 0, 255, 0, 1});
  EXPECT_TRUE(m.Valid());
  EXPECT_EQ(m.Count(), 3);
  EXPECT_TRUE(m.At(1, 0));
  EXPECT_FALSE(m.At(3, 0));
  EXPECT_FALSE(m.At(-1, 1));
  EXPECT_FALSE(m.At(0, 2));
  EXPECT_TRUE(m.Equal(Of(3, 2, {0, 1, 0, 1, 0, 1})));
  EXPECT_FALSE(m.Equal(Of(2, 3, {0, 1, 0, 1, 0, 1})));
  EXPECT_FALSE(Of(3, 2, {1, 1}).Valid());
  EXPECT_FALSE(Of(3, 2, {1, 1}).At(0, 0));
  EXPECT_TRUE(Equal(std::nullopt, std::nullopt));
  EXPECT_FALSE(Equal(m, std::nullopt));
  EXPECT_EQ(NewMask(-2, 5).Pix.size(), 0u);
}

TEST(Mask, Threshold) {
  const std::vector<uint8_t> g = {99, 100, 101, 0, 255, 100};
  struct Case {
    uint8_t low, high;
    bool out;
    std::span<const uint8_t> gray;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {100, 100, false, g, {0, 1, 0, 0, 0, 1}},
      {100, 100, true, g, {1, 0, 1, 1, 1, 0}},
      {0, 255, false, g, {1, 1, 1, 1, 1, 1}},
      {101, 100, false, g, {0, 0, 0, 0, 0, 0}},
      {101, 100, true, g, {1, 1, 1, 1, 1, 1}},
      {0, 255, false, std::span(g).first(5), {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Mask m = Threshold(c.gray, 3, 2, c.low, c.high, c.out);
    EXPECT_EQ(m.W, 3);
    EXPECT_EQ(m.Pix, c.want) << int(c.low) << ".." << int(c.high) << " out " << c.out << " n " << c.gray.size();
  }
}

TEST(Mask, AndAndNot) {
  const Mask a = Of(2, 2, {1, 1, 0, 9});
  const Mask b = Of(2, 2, {0, 3, 1, 1});
  const Mask other = Of(4, 1, {1, 1, 1, 1});
  const Mask bad = Of(2, 2, {1});
  EXPECT_EQ(And(a, b)->Pix, (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_EQ(AndNot(a, b).Pix, (std::vector<uint8_t>{1, 0, 0, 0}));
  // Another size, an invalid or a missing second mask.
  for (const Mask* second : {&other, &bad, static_cast<const Mask*>(nullptr)}) {
    EXPECT_EQ(And(&a, second)->Pix, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(AndNot(&a, second)->Pix, a.Pix);
  }
  EXPECT_FALSE(And(&bad, &a).has_value());
  EXPECT_FALSE(And(nullptr, &a).has_value());
  EXPECT_EQ(AndNot(&bad, &a)->Pix, bad.Pix);
  EXPECT_FALSE(AndNot(nullptr, &a).has_value());
}

}  // namespace
}  // namespace quev::golden
