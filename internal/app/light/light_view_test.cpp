// The measurement box gestures and drawing, and the grey value under the pointer.
#include <gtest/gtest.h>

#include <limits>

#include "app/colors.hpp"
#include "app/light/light_fixture_test.hpp"
#include "ui/headless.hpp"

namespace quev::app::light {
namespace {

using testing::BlockScene;
using testing::LightTest;

struct Gesture {
  ui::PointerKind kind;
  double x, y;
};

TEST_F(LightTest, DraggedBoxBecomesTheMeasurement) {
  const std::optional<core::Rect> old = core::Rect{1, 2, 3, 4};
  const struct {
    const char* name;
    std::vector<Gesture> events;
    std::optional<core::Rect> want;
    int measures;
  } cases[] = {
      {"drag", {{ui::PointerPress, 10, 10}, {ui::PointerDrag, 25, 20}, {ui::PointerRelease, 40, 30}}, core::Rect{10, 10, 30, 20}, 1},
      {"upwards", {{ui::PointerPress, 40, 30}, {ui::PointerRelease, 10.5, 12}}, core::Rect{10.5, 12, 29.5, 18}, 1},
      {"half a pixel", {{ui::PointerPress, 10, 10}, {ui::PointerRelease, 10.5, 30}}, old, 0},
      {"flat", {{ui::PointerPress, 10, 10}, {ui::PointerRelease, 40, 10.9}}, old, 0},
      {"right click", {{ui::PointerRightClick, 10, 10}}, old, 0},
      {"release without press", {{ui::PointerRelease, 40, 30}}, old, 0},
      {"not a number", {{ui::PointerPress, 10, 10}, {ui::PointerRelease, std::numeric_limits<double>::quiet_NaN(), 30}}, old, 0},
  };
  Load(BlockScene());
  for (const auto& c : cases) {
    page->measure = old;
    page->dragStart = {1, 1};  // left over from an earlier drag
    for (const Gesture& g : c.events) EXPECT_TRUE(page->Pointer({g.kind, g.x, g.y, false})) << c.name;
    EXPECT_FALSE(page->dragging) << c.name;
    EXPECT_EQ(page->measure, c.want) << c.name;
    EXPECT_EQ(Poll().size(), size_t(c.measures)) << c.name;
  }
  ASSERT_EQ(page->stats.size(), 1u);
  EXPECT_EQ(page->stats[0].stats.Roi, (core::Rect{10, 12, 30, 18}));
}

TEST_F(LightTest, ClearingAndLoadingDropTheBox) {
  Load(BlockScene());
  page->Pointer({ui::PointerPress, 10, 10, false});
  page->Pointer({ui::PointerRelease, 40, 30, false});
  Poll();
  EXPECT_EQ(page->regionNote(), "Region 10,10 30×20");
  page->clearMeasure();
  EXPECT_EQ(Poll(), std::vector<std::string>{"light-measure"});
  EXPECT_FALSE(page->measure);
  EXPECT_EQ(page->regionNote(), "Region 0,0 100×80");
  page->measure = core::Rect{-5.5, 70.2, 20, 30};
  page->requestMeasure();
  Poll();
  EXPECT_EQ(page->regionNote(), "Region 0,70 15×10");
  // A load mid-drag: the box, the statistics and the drag go.
  page->Pointer({ui::PointerPress, 10, 10, false});
  app->Scene.reset();
  for (Panel* p : app->allPanels) p->ModelLoaded();
  EXPECT_FALSE(page->measure);
  EXPECT_FALSE(page->dragging);
  EXPECT_TRUE(page->stats.empty());
  EXPECT_EQ(page->regionNote(), "");
}

TEST_F(LightTest, SelftestMeasuresItsBox) {
  Load(BlockScene());
  page->Selftest();
  Poll();
  EXPECT_EQ(page->measure, (core::Rect{35, 28, 30, 20}));
  ASSERT_EQ(page->stats.size(), 1u);
  EXPECT_EQ(page->stats[0].stats.Pixels, 30 * 20);
}

TEST_F(LightTest, HoverFollowsTheLightBeforeTheRender) {
  const auto scene = BlockScene();
  Load(scene);
  auto render = [&](int ch, int x, int y) {
    return std::to_string(core::RenderChannel(scene->Light, app->Light, ch).GetPixel(x, y));
  };
  app->Light.Gain = 1.7;  // no render has run since
  app->Light.Channels[2].Value = 100;
  EXPECT_EQ(page->Hover(37, 21), "GV " + render(0, 37, 21));
  app->Display = 2;
  EXPECT_EQ(page->Hover(99, 79), "GV " + render(2, 99, 79));
  app->Display = 3;
  EXPECT_EQ(page->Hover(5, 6), "GV R" + render(0, 5, 6) + " G" + render(1, 5, 6) + " B" + render(2, 5, 6));
  app->ShowMaterial = true;
  EXPECT_EQ(page->Hover(10, 0), "MAT sr");  // material 1
  EXPECT_EQ(page->Hover(35, 0), "MAT metal");
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {100, 0}, {0, 80}}) EXPECT_EQ(page->Hover(x, y), "") << x << "," << y;
  app->ShowMaterial = false;
  app->Display = 0;
  app->Light.Gain = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(page->Hover(37, 21), "GV 0");
  app->Light.Gain = 1;
  app->Light.Offset = std::numeric_limits<double>::infinity();
  EXPECT_EQ(page->Hover(37, 21), "GV 0");
  app->Scene.reset();
  EXPECT_EQ(page->Hover(1, 1), "");
}

// The yellow vertices of one viewer frame with the page's overlay, in a 400 x 320 canvas
// showing the 100 x 80 scene four times enlarged.
int YellowVertices(ui::Viewer& v, Panel& p) {
  ui::HeadlessContext ctx(400, 320);
  int n = 0;
  ImDrawData* dd = ctx.Frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 320));
    ImGui::Begin("view", nullptr, ImGuiWindowFlags_NoDecoration);
    v.Draw([&](ui::Overlay& o) { p.Overlay(o); }, {});
    ImGui::End();
  });
  for (int l = 0; l < dd->CmdListsCount; ++l)
    for (const ImDrawVert& vert : dd->CmdLists[l]->VtxBuffer) n += vert.col == colYellow;
  return n;
}

TEST_F(LightTest, OverlayDrawsTheDragOrTheBoxInYellow) {
  Load(BlockScene());
  EXPECT_EQ(YellowVertices(*app->Viewer, *page), 0);
  page->measure = core::Rect{10, 10, 30, 20};
  const int box = YellowVertices(*app->Viewer, *page);
  EXPECT_GT(box, 0);
  page->Pointer({ui::PointerPress, 50, 50, false});
  page->Pointer({ui::PointerDrag, 60, 70, false});
  const int drag = YellowVertices(*app->Viewer, *page);
  EXPECT_GT(drag, 0);
  EXPECT_NE(drag, box) << "the drag, not the old box";
}

TEST_F(LightTest, PaletteOffersOnlyTheRectangleAlwaysPressed) {
  for (ui::PaletteTool t : {ui::PaletteNone, ui::PalettePick, ui::PaletteRect, ui::PaletteEllipse, ui::PalettePolygon})
    EXPECT_EQ(page->PaletteSupports(t), t == ui::PaletteRect) << t;
  page->SetPaletteTool(ui::PaletteEllipse);
  EXPECT_EQ(page->PaletteTool(), ui::PaletteRect);
}

}  // namespace
}  // namespace quev::app::light
