// User exclusion regions: validity, list edits and erasing with counts.
#include "golden/user_mask.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quev::golden {
namespace {

Region Rect(Target t, double x0, double y0, double x1, double y1) {
  return Region{t, Shape{ShapeKind::Rect, {x0, y0}, {x1, y1}, {}}};
}
Region Poly(Target t, size_t n) {
  std::vector<Pt> pts;
  for (size_t i = 0; i < n; ++i) pts.push_back({static_cast<double>(i % 7), static_cast<double>(i % 5 + i / 7)});
  return Region{t, Shape{ShapeKind::Polygon, {}, {}, pts}};
}

UserMask Of(std::vector<Region> r) { return UserMask{std::move(r)}; }

TEST(UserMask, Targets) {
  EXPECT_EQ(String(Target::SR), "sr");
  EXPECT_EQ(String(Target::Metal), "metal");
  EXPECT_EQ(String(static_cast<Target>(5)), "metal");
  EXPECT_EQ(ParseTarget("sr"), Target::SR);
  EXPECT_EQ(ParseTarget("metal"), Target::Metal);
  EXPECT_EQ(ParseTarget("SR"), std::nullopt);
  EXPECT_EQ(ParseTarget(""), std::nullopt);
}

TEST(UserMask, Validity) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  Region polyNan = Poly(Target::SR, 3);
  polyNan.Shape.Points[1].Y = nan;
  Region ellipse = Rect(Target::SR, 0, 0, 3, 2);
  ellipse.Shape.Kind = ShapeKind::Ellipse;
  struct Case {
    const char* name;
    Region r;
    bool valid;
  };
  const Case cases[] = {
      {"rect", Rect(Target::Metal, 0, 0, 3, 2), true},
      {"ellipse", ellipse, true},
      {"corners share X", Rect(Target::Metal, 3, 0, 3, 2), false},
      {"corners share Y", Rect(Target::Metal, 0, 2, 3, 2), false},
      {"NaN corner", Rect(Target::Metal, 0, nan, 3, 2), false},
      {"infinite corner", Rect(Target::Metal, 0, 0, inf, 2), false},
      {"target 2", Rect(static_cast<Target>(2), 0, 0, 3, 2), false},
      {"triangle", Poly(Target::SR, 3), true},
      {"4096 vertices", Poly(Target::SR, 4096), true},
      {"2 vertices", Poly(Target::SR, 2), false},
      {"4097 vertices", Poly(Target::SR, 4097), false},
      {"NaN vertex", polyNan, false},
      {"unknown kind", Region{Target::Metal, Shape{static_cast<ShapeKind>(3), {0, 0}, {3, 2}, {}}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.r.Valid(), c.valid) << c.name;
    // With ignores what is not valid.
    EXPECT_EQ(UserMask{}.With(c.r).Regions.size(), c.valid ? 1u : 0u) << c.name;
  }
}

TEST(UserMask, Edits) {
  UserMask full;
  for (int i = 0; i < 255; ++i) full = full.With(Rect(Target::Metal, i, 0, i + 1, 1));
  full = full.With(Rect(Target::SR, 0, 0, 1, 1));
  ASSERT_EQ(full.Regions.size(), 256u);
  EXPECT_EQ(full.With(Rect(Target::Metal, 0, 0, 1, 1)), full);
  EXPECT_EQ(full.Count(Target::SR), 1);

  const UserMask three = Of({Rect(Target::Metal, 0, 0, 1, 1), Rect(Target::SR, 1, 1, 2, 2), Rect(Target::Metal, 2, 2, 3, 3)});
  EXPECT_EQ(three.Without(-1), three);
  EXPECT_EQ(three.Without(3), three);
  EXPECT_EQ(three.Without(0), Of({three.Regions[1], three.Regions[2]}));
  EXPECT_TRUE(Of({three.Regions[0]}).Without(0).Empty());
  EXPECT_EQ(three.WithoutTarget(Target::Metal), Of({three.Regions[1]}));
  const UserMask srOnly = Of({three.Regions[1]});
  EXPECT_TRUE(srOnly.WithoutTarget(Target::SR).Empty());
  EXPECT_EQ(srOnly.WithoutTarget(Target::Metal), srOnly);
}

TEST(UserMask, ApplyUser) {
  auto full = [](int64_t w, int64_t h) {
    auto m = std::make_shared<Mask>(NewMask(w, h));
    std::fill(m->Pix.begin(), m->Pix.end(), 1);
    return MaskPtr(m);
  };
  const MaskPtr metal = full(10, 5), sr = full(10, 5);

  // Only sr regions: the metal mask comes back as the very mask given.
  UserApplied a = ApplyUser(metal, sr, Of({Rect(Target::SR, 0, 0, 2, 2)}));
  EXPECT_EQ(a.Metal, metal);
  EXPECT_EQ(a.MetalErased, 0);
  EXPECT_EQ(a.SRErased, 4);
  EXPECT_EQ(a.SR->Count(), 46);
  EXPECT_EQ(sr->Count(), 50);

  // Overlapping regions count each pixel once; an already clear area counts nothing.
  a = ApplyUser(metal, sr, Of({Rect(Target::Metal, 0, 0, 5, 2), Rect(Target::Metal, 0, 0, 5, 2), Rect(Target::Metal, 3, 0, 7, 1)}));
  EXPECT_EQ(a.MetalErased, 12);
  EXPECT_EQ(a.Metal->Count(), 38);
  const MaskPtr clear = std::make_shared<Mask>(NewMask(10, 5));
  EXPECT_EQ(ApplyUser(clear, sr, Of({Rect(Target::Metal, 0, 0, 5, 2)})).MetalErased, 0);

  // An invalid sr mask stays as given, with nothing counted.
  const MaskPtr bad = std::make_shared<Mask>(Mask{10, 5, {1, 1}});
  a = ApplyUser(metal, bad, Of({Rect(Target::SR, 0, 0, 5, 2)}));
  EXPECT_EQ(a.SR, bad);
  EXPECT_EQ(a.SRErased, 0);
  a = ApplyUser(nullptr, nullptr, Of({Rect(Target::Metal, 0, 0, 5, 2)}));
  EXPECT_EQ(a.Metal, nullptr);
}

}  // namespace
}  // namespace quev::golden
