// Edges, fills and focus dots, checked pixel by pixel on a small grid.
#include "ui/primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "ui/headless.hpp"
#include "ui/pixel_grid.hpp"
#include "ui/theme.hpp"

namespace quev::ui {
namespace {

using Paint = std::function<void(ImDrawList*)>;

class PrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override { ApplyTheme("light"); }
  PixelGrid Draw(const Paint& paint, int w = 40, int h = 40) {
    ImDrawData* dd = ctx.Frame([&] { paint(ImGui::GetForegroundDrawList()); });
    return Rasterize(*dd, w, h);
  }
  int Painted(const PixelGrid& g) { return int(g.Pix.size()) - g.Count(0); }
  HeadlessContext ctx{64, 64};
};

TEST_F(PrimitivesTest, SnappingAndEmptyShapes) {
  const ThemeColors& p = themePalette;
  const struct {
    const char* name;
    Paint paint;
    int painted;
    std::vector<std::tuple<int, int, ImU32>> pixels;
  } cases[] = {
      {"edge narrower than a pixel after snapping",
       [](ImDrawList* dl) { DrawEdge(dl, {10.2f, 10}, {10.9f, 20}, kEdgeRaised); }, 0, {}},
      {"edge on the snapped grid",
       [](ImDrawList* dl) { DrawEdge(dl, {10.7f, 10.2f}, {20.9f, 30.8f}, kEdgeRaised); },
       56 + 48,
       {{10, 10, p.highlight}, {19, 29, p.darkShadow}, {11, 11, p.light}, {18, 28, p.shadow}, {20, 30, 0},
        {9, 10, 0}}},
      {"unknown edge kind", [](ImDrawList* dl) { DrawEdge(dl, {0, 0}, {10, 10}, 7); }, 0, {}},
      {"negative edge kind", [](ImDrawList* dl) { DrawEdge(dl, {0, 0}, {10, 10}, -1); }, 0, {}},
      {"strip with x0 = x1", [](ImDrawList* dl) { strip(dl, 5, 0, 5, 10, rgba(1, 2, 3)); }, 0, {}},
      {"strip with y0 > y1", [](ImDrawList* dl) { strip(dl, 0, 9, 5, 3, rgba(1, 2, 3)); }, 0, {}},
      {"strip keeps fractions", [](ImDrawList* dl) { strip(dl, 0.6f, 0, 2.4f, 1, rgba(1, 2, 3)); }, 1,
       {{0, 0, 0}, {1, 0, rgba(1, 2, 3)}, {2, 0, 0}}},
      {"fill snaps all four sides", [](ImDrawList* dl) { FillRect(dl, {0.5f, 0.5f}, {3.9f, 2.9f}, rgba(9, 9, 9)); },
       6, {{0, 0, rgba(9, 9, 9)}, {2, 1, rgba(9, 9, 9)}, {3, 1, 0}, {0, 2, 0}}},
      {"dotted focus rectangle",
       [](ImDrawList* dl) { DottedRect(dl, {0, 0}, {5, 3}, rgba(0, 0, 0)); },
       6,
       {{0, 0, rgba(0, 0, 0)}, {2, 0, rgba(0, 0, 0)}, {4, 0, rgba(0, 0, 0)}, {0, 2, rgba(0, 0, 0)},
        {2, 2, rgba(0, 0, 0)}, {4, 2, rgba(0, 0, 0)}, {1, 0, 0}, {0, 1, 0}, {4, 1, 0}}},
      {"dotted rectangle of NaN size", [](ImDrawList* dl) { DottedRect(dl, {0, 0}, {NAN, 3}, rgba(0, 0, 0)); }, 0,
       {}},
  };
  for (const auto& c : cases) {
    PixelGrid g = Draw(c.paint);
    EXPECT_EQ(Painted(g), c.painted) << c.name;
    for (auto [x, y, col] : c.pixels) EXPECT_EQ(g.At(x, y), col) << c.name << " at " << x << "," << y;
  }
}

TEST_F(PrimitivesTest, EdgeKindsColourTheirRings) {
  const ThemeColors& p = themePalette;
  // Corner pixels of a 10 x 10 edge: outer top-left, outer bottom-right, inner top-left, inner
  // bottom-right.
  const struct {
    int kind;
    ImU32 outerTL, outerBR, innerTL, innerBR;
  } cases[] = {
      {kEdgeRaised, p.highlight, p.darkShadow, p.light, p.shadow},
      {kEdgeSunken, p.shadow, p.highlight, p.darkShadow, p.light},
      {kEdgePressed, p.darkShadow, p.darkShadow, p.shadow, p.shadow},
      {kEdgeThinSunken, p.shadow, p.highlight, 0, 0},
      {kEdgeEtched, p.shadow, p.highlight, p.highlight, p.shadow},
      {kEdgePanel, p.light, p.darkShadow, p.highlight, p.shadow},
  };
  for (const auto& c : cases) {
    PixelGrid g = Draw([&](ImDrawList* dl) { DrawEdge(dl, {0, 0}, {10, 10}, c.kind); });
    EXPECT_EQ(g.At(0, 0), c.outerTL) << c.kind;
    EXPECT_EQ(g.At(9, 9), c.outerBR) << c.kind;
    EXPECT_EQ(g.At(1, 1), c.innerTL) << c.kind;
    EXPECT_EQ(g.At(8, 8), c.innerBR) << c.kind;
    EXPECT_EQ(g.At(9, 0), c.kind == kEdgeEtched ? 0u : c.outerTL) << c.kind;  // the etched top row ends early
    EXPECT_EQ(g.At(4, 4), 0u) << c.kind;
  }
}

TEST_F(PrimitivesTest, CaptionTitleIsDrawnTwiceOnePixelApart) {
  ImDrawData* dd = ctx.Frame([] { Caption(ImGui::GetForegroundDrawList(), {0, 0}, {200, 22}, "Title", true); });
  std::vector<GlyphQuad> q = TextQuads(*dd);
  ASSERT_EQ(q.size() % 2, 0u);
  ASSERT_FALSE(q.empty());
  const size_t n = q.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(q[i + n].Min.x, q[i].Min.x + 1);
    EXPECT_EQ(q[i + n].Min.y, q[i].Min.y);
    EXPECT_EQ(q[i].Col, themePalette.captionText);
  }
  EXPECT_GE(q[0].Min.x, 3);
  PixelGrid g = Rasterize(*dd, 200, 22);
  EXPECT_EQ(g.At(0, 21), themePalette.caption);
  // An empty title draws the bar only.
  dd = ctx.Frame([] { Caption(ImGui::GetForegroundDrawList(), {0, 0}, {200, 22}, "", false); });
  EXPECT_TRUE(TextQuads(*dd).empty());
  EXPECT_EQ(Rasterize(*dd, 200, 22).At(0, 0), themePalette.shadow);
}

TEST_F(PrimitivesTest, HotTextOnlyOverTheHoveredItem) {
  ImVec2 min, max;
  auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({64, 64});
    ImGui::Begin("menu", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::InvisibleButton("item", {50, 20});
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
    HotText("Open", "F5");
    ImGui::End();
  };
  ctx.MouseMove(-100, -100);
  ImDrawData* dd = ctx.Frame(body);
  EXPECT_EQ(Rasterize(*dd, 64, 64).Count(themePalette.selection), 0);
  ctx.MouseMove(min.x + 5, min.y + 5);
  ctx.Frame(body);
  dd = ctx.Frame(body);
  PixelGrid g = Rasterize(*dd, 64, 64);
  EXPECT_EQ(g.Count(themePalette.selection), 50 * 20);
  std::vector<GlyphQuad> q = TextQuads(*dd);
  ASSERT_FALSE(q.empty());
  float right = 0;
  for (const auto& gq : q) {
    EXPECT_EQ(gq.Col, themePalette.selectionText);
    right = std::max(right, gq.Max.x);
  }
  EXPECT_LE(right, max.x - ImGui::GetStyle().FramePadding.x);
}

}  // namespace
}  // namespace quev::ui
