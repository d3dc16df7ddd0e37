// Derived masks and the automatic threshold.
#include "golden/derived.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "golden/morph.hpp"

namespace quev::golden {
namespace {

// Two 20 x 20 class blocks side by side whose pixels average the given means: the first
// `up` pixels of a block hold ceil(mean), the rest floor(mean).
struct TwoClasses {
  std::vector<uint8_t> gray;
  Mask a, b;
};

TwoClasses Classes(double meanA, double meanB) {
  TwoClasses t{std::vector<uint8_t>(40 * 20), NewMask(40, 20), NewMask(40, 20)};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool left = x < 20;
      const double mean = left ? meanA : meanB;
      // Alternate floor and ceil so every eroded or full block averages the mean.
      const bool hi = (x + y) % 2 == 0 && mean != std::floor(mean);
      t.gray[y * 40 + x] = static_cast<uint8_t>(std::floor(mean) + (hi ? 1 : 0));
      (left ? t.a : t.b).Pix[y * 40 + x] = 1;
    }
  return t;
}

TEST(AutoRange, MidpointOfClassMeans) {
  struct Case {
    double a, b;
    AutoThreshold want;
  };
  const Case cases[] = {
      {100, 103, {128, false}},
      {100, 104, {102, true}},
      {100.5, 105, {103, true}},
      {250, 10, {130, true}},
  };
  for (const auto& c : cases) {
    auto t = Classes(c.a, c.b);
    EXPECT_EQ(AutoRange(t.gray, 40, 20, &t.a, &t.b), c.want) << c.a << " " << c.b;
  }
}

TEST(AutoRange, ThinClassesUseTheUnerodedMask) {
  // One-pixel lines vanish under the edge erosion; their own pixels must then be measured.
  std::vector<uint8_t> gray(30 * 30, 50);
  Mask a = NewMask(30, 30), b = NewMask(30, 30);
  for (int x = 0; x < 30; ++x) {
    gray[10 * 30 + x] = 200;
    a.Pix[10 * 30 + x] = 1;
    gray[20 * 30 + x] = 20;
    b.Pix[20 * 30 + x] = 1;
    b.Pix[21 * 30 + x] = 1;
    gray[21 * 30 + x] = 20;
  }
  EXPECT_EQ(AutoRange(gray, 30, 30, &a, &b), (AutoThreshold{110, true}));
}

TEST(AutoRange, Refusals) {
  auto t = Classes(50, 200);
  const Mask empty = NewMask(40, 20), small = NewMask(20, 20);
  EXPECT_EQ(AutoRange(std::span(t.gray).first(799), 40, 20, &t.a, &t.b), AutoThreshold{});
  EXPECT_EQ(AutoRange(t.gray, 0, 20, &t.a, &t.b), AutoThreshold{});
  EXPECT_EQ(AutoRange(t.gray, 40, 20, &empty, &t.b), AutoThreshold{});
  EXPECT_EQ(AutoRange(t.gray, 40, 20, &small, &t.b), AutoThreshold{});
  EXPECT_EQ(AutoRange(t.gray, 40, 20, nullptr, &t.b), AutoThreshold{});
}

TEST(Derived, MaterialMap) {
  const Mask metal{2, 2, {1, 0, 0, 1}};
  const Mask sr{2, 2, {1, 1, 0, 0}};
  const Mask bad{2, 2, {1}};
  const Mask other{4, 1, {1, 1, 1, 1}};
  using V = std::vector<uint8_t>;
  EXPECT_EQ(Material(&metal, &sr), (V{3, 1, 0, 3}));
  EXPECT_EQ(Material(&metal, nullptr), (V{3, 0, 0, 3}));
  EXPECT_EQ(Material(&bad, &sr), (V{1, 1, 0, 0}));
  EXPECT_FALSE(Material(&metal, &other).has_value());
  EXPECT_FALSE(Material(&bad, nullptr).has_value());
  EXPECT_EQ(MaskFromMaterial(V{3, 1, 0, 3}, 2, 2, 3).Pix, (V{1, 0, 0, 1}));
  EXPECT_EQ(MaskFromMaterial(V{3, 1, 0}, 2, 2, 0).Pix, (V{0, 0, 0, 0}));
}

TEST(Derived, PaddingAndInset) {
  Mask metal = NewMask(200, 150);
  for (int y = 10; y < 140; ++y)
    for (int x = 5; x < 190; ++x) metal.Pix[y * 200 + x] = 1;
  EXPECT_TRUE(InspectMetal(&metal, 100)->Equal(Erode(metal, 64)));
  EXPECT_TRUE(InspectMetal(&metal, -5)->Equal(metal));
  EXPECT_FALSE(InspectMetal(nullptr, 4).has_value());

  Mask sr = NewMask(200, 150);
  std::fill(sr.Pix.begin(), sr.Pix.end(), 1);
  EXPECT_TRUE(AutoSR(&sr, &metal, -1)->Equal(AndNot(sr, metal)));
  // The inset keeps the solder resist away from its own edge and from the grown metal.
  const Mask srArea = *AutoSR(&sr, &metal, 4);
  EXPECT_TRUE(srArea.Equal(AndNot(Erode(sr, 4), Dilate(metal, 4))));
  EXPECT_TRUE(srArea.At(0, 6));
  EXPECT_FALSE(srArea.At(1, 6));
  EXPECT_TRUE(srArea.At(1, 5));
  EXPECT_TRUE(AutoSR(&sr, nullptr, 4)->Equal(sr));
  EXPECT_FALSE(AutoSR(nullptr, &metal, 4).has_value());
}

}  // namespace
}  // namespace quev::golden
