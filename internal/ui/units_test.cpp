// The font size clamp, the unit and the style sizes that follow the unit.
#include "ui/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/headless.hpp"
#include "ui/theme.hpp"

namespace quev::ui {
namespace {

struct FontSizeGuard {
  float saved = uiFontSize;
  ~FontSizeGuard() { uiFontSize = saved; }
};

TEST(Units, FontSizeIsClampedAndNeverNaN) {
  FontSizeGuard guard;
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    float want;
  } cases[] = {{8, 10},   {40, 28}, {10, 10}, {28, 28},   {13.5, 13.5f},
               {std::nan(""), 16}, {inf, 28}, {-inf, 10}, {1e300, 28}};
  for (const auto& c : cases) {
    SetFontPx(c.in);
    EXPECT_EQ(uiFontSize, c.want) << c.in;
  }
}

TEST(Units, UnitScalesWithTheFontSize) {
  FontSizeGuard guard;
  SetFontPx(13);
  for (float v : {1.0f, 7.0f, 22.0f, 112.0f}) EXPECT_EQ(sc(v), v);
  SetFontPx(16);
  EXPECT_NEAR(sc(22), 27.08f, 0.005f);
  EXPECT_EQ(sc(22), 22.0f * 16.0f / 13.0f);  // multiplied first, in 32 bits
}

TEST(Units, StyleSizesFollowTheUnitButNotTheMinimumWindow) {
  FontSizeGuard guard;
  HeadlessContext ctx;
  SetFontPx(26);
  ApplyTheme("dark");
  const ImGuiStyle& s = ImGui::GetStyle();
  EXPECT_EQ(s.WindowPadding.x, 12);
  EXPECT_EQ(s.WindowPadding.y, 12);
  EXPECT_EQ(s.FramePadding.x, 8);
  EXPECT_EQ(s.FramePadding.y, 6);
  EXPECT_EQ(s.ItemSpacing.x, 12);
  EXPECT_EQ(s.ItemSpacing.y, 8);
  EXPECT_EQ(s.ScrollbarSize, 32);
  EXPECT_EQ(s.GrabMinSize, 22);
  EXPECT_EQ(s.WindowMinSize.x, 8);
  EXPECT_EQ(s.WindowMinSize.y, 8);
  EXPECT_EQ(s.FrameRounding, 0);
  EXPECT_EQ(s.FrameBorderSize, 1);
}

}  // namespace
}  // namespace quev::ui
