// The bench's controls: pointer tools in working-scale pixels, box names, the choice items,
// the cost estimate, the palette and the Delete key.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/align/bench_fixture_test.hpp"
#include "ui/headless.hpp"

namespace quev::app::align {
namespace {

using testing::BenchTest;

ui::PointerEvent Ev(ui::PointerKind k, double x, double y) { return {k, x, y, false}; }

class ControlsTest : public BenchTest {
 protected:
  // One headless frame: the left column, and beside it the right column or a button to hold.
  void Columns(ui::HeadlessContext& ctx, bool right) {
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(340, 1400));
      ImGui::Begin("left", nullptr, ImGuiWindowFlags_NoDecoration);
      page->DrawLeft();
      ImGui::End();
      ImGui::SetNextWindowPos(ImVec2(400, 0));
      ImGui::SetNextWindowSize(ImVec2(380, 1400));
      ImGui::Begin("right", nullptr, ImGuiWindowFlags_NoDecoration);
      if (right) {
        page->DrawRight();
      } else {
        ImGui::Button("hold", ImVec2(150, 50));
      }
      ImGui::End();
    });
  }
  // A press, a drag and a release; the release point is somewhere else on purpose.
  void Drag(double x0, double y0, double x1, double y1) {
    EXPECT_TRUE(page->Pointer(Ev(ui::PointerPress, x0, y0)));
    EXPECT_TRUE(page->Pointer(Ev(ui::PointerDrag, x1, y1)));
    EXPECT_TRUE(page->Pointer(Ev(ui::PointerRelease, 500, 500)));
  }
};

TEST_F(ControlsTest, DrawnBoxIsStoredAtFullResolutionWithTheFirstFreeName) {
  const struct {
    std::vector<std::string> names;
    std::string want;
  } cases[] = {{{"R1", "R2"}, "R3"}, {{"R2", "R3"}, "R1"}, {{"P001", "P002"}, "R1"}};
  for (const auto& c : cases) {
    page->rois.clear();
    for (const auto& n : c.names) page->rois.push_back({n, 300, 300, 10, 10});
    page->tool = kToolRoi;
    Drag(10, 10, 60, 40);
    ASSERT_EQ(page->rois.size(), 3u);
    EXPECT_EQ(roiListText(page->rois.back()), c.want + "  x20 y20 w100 h60");
    EXPECT_EQ(page->tool, kToolNone);
    EXPECT_TRUE(page->dirty);
  }
}

TEST_F(ControlsTest, SmallRectanglesAreDroppedAndTheToolStillEnds) {
  Load();
  const int runs = eng->count("AlignWithRois");
  page->dirty = false;
  for (auto tool : {kToolRoi, kToolOcclusion}) {
    page->tool = tool;
    Drag(10, 10, 13, 60);  // 3 x 50
    EXPECT_EQ(page->tool, kToolNone);
  }
  EXPECT_EQ(page->rois.size(), 2u);
  EXPECT_TRUE(page->occs.empty());
  EXPECT_FALSE(page->dirty);
  EXPECT_EQ(eng->count("AlignWithRois"), runs);
  // A drawn occlusion takes the fill value and, with auto-run, runs again.
  page->occValue = 200;
  page->tool = kToolOcclusion;
  Drag(30, 20, 10, 10);
  ASSERT_EQ(page->occs.size(), 1u);
  EXPECT_EQ(occlusionListText(page->occs[0]), "x20 y20 w40 h20 v200");
  Poll();
  EXPECT_EQ(eng->count("AlignWithRois"), runs + 1);
  EXPECT_EQ(page->reportParams.Occlusions.size(), 1u);
}

TEST_F(ControlsTest, MovingABoxCountsWorkingPixelsTimesTheScale) {
  page->scale = 4;
  page->autoRun = false;
  page->rois = {{"A", 40, 40, 80, 80}, {"B", 100, 100, 80, 80}};
  page->tool = kToolSelect;
  // Boxes overlap at (28, 28) working pixels = (112, 112): the later one wins.
  EXPECT_EQ(page->hitTest(28, 28), 1);
  EXPECT_EQ(page->hitTest(10, 10), 0);  // the corner (40, 40), edges included
  EXPECT_EQ(page->hitTest(9.9, 10), -1);
  EXPECT_TRUE(page->Pointer(Ev(ui::PointerPress, 12, 12)));
  EXPECT_EQ(page->selected, 0);
  EXPECT_TRUE(page->Pointer(Ev(ui::PointerDrag, 15, 12)));
  EXPECT_TRUE(page->Pointer(Ev(ui::PointerDrag, 17, 12)));
  EXPECT_TRUE(page->Pointer(Ev(ui::PointerRelease, 17, 12)));
  EXPECT_EQ(page->rois[0].X, 60);
  EXPECT_EQ(page->rois[0].Y, 40);
  EXPECT_EQ(page->tool, kToolSelect);
  EXPECT_EQ(page->moveIdx, -1);
  EXPECT_TRUE(page->dirty);
  // A press beside every box drops the selection and lets the viewer pan.
  EXPECT_FALSE(page->Pointer(Ev(ui::PointerPress, 1, 1)));
  EXPECT_EQ(page->selected, -1);
  EXPECT_FALSE(page->Pointer(Ev(ui::PointerDrag, 2, 2)));
  EXPECT_FALSE(page->Pointer(Ev(ui::PointerRelease, 2, 2)));
  page->tool = kToolNone;
  EXPECT_FALSE(page->Pointer(Ev(ui::PointerPress, 12, 12)));
  page->tool = kToolRoi;
  EXPECT_FALSE(page->Pointer(Ev(ui::PointerRightClick, 12, 12)));
}

TEST(ChoiceItems, ScaleAndPyramid) {
  EXPECT_EQ(scaleItem(4), 2);
  EXPECT_EQ(scaleItem(1), 0);
  EXPECT_EQ(scaleItem(3), 1);  // any other scale shows as 1/2
  EXPECT_EQ(scaleOfItem(2), 4);
  EXPECT_EQ(pyramidItem(3), 2);  // shows as "Pyramid 4"
  EXPECT_EQ(pyramidItem(8), 3);
  EXPECT_EQ(pyramidOfItem(3), 8);
  EXPECT_EQ(pyramidOfItem(0), 1);
}

TEST_F(ControlsTest, CostEstimateWarnsFromFiveSeconds) {
  page->scale = 2;
  page->rois.clear();
  for (int i = 0; i < 4; ++i) page->rois.push_back({"R", double(i) * 300, 0, 200, 200});  // 100 x 100 working
  EXPECT_NEAR(page->costSeconds(), 0.00707, 0.0001);
  EXPECT_EQ(page->slowWarning(), "");
  page->config.PyramidFactor = 1;
  page->config.SearchRadius = 400;
  EXPECT_NEAR(page->costSeconds(), 12.83, 0.01);
  EXPECT_EQ(page->slowWarning(),
            "With this pyramid and search radius one run takes about 13 s (rough estimate). Pyramid 1 searches every "
            "pixel at full resolution; pyramid 4 is recommended.");
}

TEST_F(ControlsTest, PaletteToolsMapOntoThePagesTools) {
  EXPECT_TRUE(page->PaletteSupports(ui::PalettePick));
  EXPECT_TRUE(page->PaletteSupports(ui::PaletteRect));
  EXPECT_FALSE(page->PaletteSupports(ui::PaletteEllipse));
  const struct {
    std::string_view before;
    ui::PaletteTool chosen;
    std::string_view after;
    ui::PaletteTool shown;
  } cases[] = {
      {kToolNone, ui::PalettePick, kToolSelect, ui::PalettePick},
      {kToolOcclusion, ui::PaletteRect, kToolOcclusion, ui::PaletteRect},
      {kToolSelect, ui::PaletteRect, kToolRoi, ui::PaletteRect},
      {kToolRoi, ui::PaletteNone, kToolNone, ui::PaletteNone},
      {kToolSelect, ui::PalettePolygon, kToolSelect, ui::PalettePick},
  };
  for (const auto& c : cases) {
    page->tool = c.before;
    page->SetPaletteTool(c.chosen);
    EXPECT_EQ(page->tool, c.after) << c.before;
    EXPECT_EQ(page->PaletteTool(), c.shown) << c.before;
  }
  page->tool = kToolNone;
  page->SetPaletteTool(ui::PaletteRect);
  EXPECT_EQ(app->hint, "Drag a box on the template view to create an ROI");
}

TEST_F(ControlsTest, ResetAllRestoresTheIdentityAndDropsOcclusions) {
  page->params.Tx = 40;
  page->params.Gain = 1.5;
  page->params.NoiseSigma = 3;
  page->occs = {{1, 2, 3, 4, 5}};
  page->dirty = false;
  page->resetAll();
  EXPECT_EQ(page->params, core::WarpParams{});
  EXPECT_TRUE(page->occs.empty());
  EXPECT_TRUE(page->dirty);
}

// The Delete key in a headless frame of the left column, beside a button the mouse may hold.
TEST_F(ControlsTest, DeleteKeyRemovesTheSelectedBoxUnlessAWidgetIsHeld) {
  Load();
  ui::HeadlessContext ctx(800, 1400);
  auto frame = [&] { Columns(ctx, false); };
  frame();
  page->selected = 1;
  ctx.MouseMove(450, 20);
  ctx.MouseButton(0, true);
  frame();
  ASSERT_TRUE(ImGui::IsAnyItemActive());
  ctx.Press(GLFW_KEY_DELETE, frame);
  EXPECT_EQ(page->rois.size(), 2u);
  ctx.MouseButton(0, false);
  frame();
  ctx.Press(GLFW_KEY_DELETE, frame);
  ASSERT_EQ(page->rois.size(), 1u);
  EXPECT_EQ(page->rois[0].Name, "A");
  EXPECT_EQ(page->selected, -1);
  EXPECT_TRUE(page->dirty);           // an input edit; fewer than two boxes now, so no alignment follows
  ctx.Press(GLFW_KEY_DELETE, frame);  // nothing selected: nothing goes
  EXPECT_EQ(page->rois.size(), 1u);
}

TEST_F(ControlsTest, LeftColumnDrawsInEveryLanguageWithEveryView) {
  Load();
  ui::HeadlessContext ctx(800, 1400);
  for (const char* lang : {"zh", "en", "ko"}) {
    SetLang(lang);
    for (std::string_view kind : kViewKinds) {
      page->viewKind = kind;
      Columns(ctx, true);
    }
  }
  // Drawing alone edits nothing and starts no run.
  EXPECT_FALSE(page->dirty);
  EXPECT_EQ(eng->count("AlignWithRois"), 1);
}

}  // namespace
}  // namespace quev::app::align
