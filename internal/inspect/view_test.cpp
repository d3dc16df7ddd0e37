// The inspection read through views of pixels and maps that live elsewhere.
#include <gtest/gtest.h>

#include "inspect/inspect.hpp"
#include "inspect/learn.hpp"
#include "inspect/testutil.hpp"

namespace quev::inspect {
namespace {

using testing::Flat;
using testing::OneMaterial;

TEST(InspectViews, AViewIntoALargerBufferReadsOnlyItsOwnPixels) {
  // The view's pixels sit between two bright guard bands that must not be read.
  const int64_t w = 20, h = 10, n = w * h;
  Image img = Flat(w, h, 100);
  for (int64_t y = 4; y < 7; ++y)
    for (int64_t x = 4; x < 7; ++x) img.Pix[static_cast<size_t>(y * w + x)] = 250;
  std::vector<uint8_t> buf(static_cast<size_t>(3 * n), 255);
  std::copy(img.Pix.begin(), img.Pix.end(), buf.begin() + n);
  std::vector<uint8_t> mats(static_cast<size_t>(3 * n), 3);
  std::fill(mats.begin() + n, mats.begin() + 2 * n, uint8_t{1});
  const Regions reg = OneMaterial(w, h, 1);
  Params p = DefaultParams();
  p.Materials[1].High = 200;
  const ImageView view(w, h, std::span<const uint8_t>(buf).subspan(static_cast<size_t>(n), static_cast<size_t>(n)));
  const RegionsView rview(w, h, std::span<const uint8_t>(mats).subspan(static_cast<size_t>(n), static_cast<size_t>(n)));

  auto owned = Inspect(img, reg, p);
  auto viewed = Inspect(view, rview, p);
  ASSERT_TRUE(owned && viewed);
  EXPECT_EQ(*viewed, *owned);
  ASSERT_EQ(viewed->Defects.size(), 1u);
  auto lo = Learn(img, reg, p, 3), lv = Learn(view, rview, p, 3);
  ASSERT_TRUE(lo && lv);
  EXPECT_EQ(lv->Materials[1].High, lo->Materials[1].High);
  auto po = ProbeRect(img, 0, 0, w, h, reg, p, *owned), pv = ProbeRect(view, 0, 0, w, h, rview, p, *viewed);
  ASSERT_TRUE(po && pv);
  EXPECT_EQ(*pv, *po);
}

TEST(InspectViews, AViewShorterThanItsSizeIsRefused) {
  const std::vector<uint8_t> pix(99, 100), mats(100, 1), skip(99, 0);
  const Params p = DefaultParams();
  struct Case {
    const char* name;
    ImageView img;
    RegionsView reg;
  } cases[] = {
      {"pixels", ImageView(10, 10, pix), RegionsView(10, 10, mats)},
      {"materials", ImageView(10, 10, std::span(mats)), RegionsView(10, 10, std::span(pix))},
      {"skip", ImageView(10, 10, std::span(mats)), RegionsView(10, 10, mats, skip)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Inspect(c.img, c.reg, p)) << c.name;
    EXPECT_FALSE(Learn(c.img, c.reg, p, 3)) << c.name;
    EXPECT_FALSE(ProbeRect(c.img, 0, 0, 10, 10, c.reg, p, Report{})) << c.name;
  }
}

}  // namespace
}  // namespace quev::inspect
