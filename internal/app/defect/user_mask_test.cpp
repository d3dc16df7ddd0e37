// Exclusion regions: the tool's gestures become board regions of the focus target, the full
// list and an unusable alignment add nothing, and the overlay and section show what the board
// holds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/defect/board_fixture_test.hpp"
#include "app/defect/user_mask.hpp"
#include "app/text.hpp"

namespace quev::app::defect {
namespace {

using boardState = golden::detail::goldenBoardAccess;

namespace g = quev::golden;
using ui::PointerEvent;

g::Region Box(g::Target t, double x0, double y0, double x1, double y1) {
  return {t, g::Shape{g::ShapeKind::Rect, {x0, y0}, {x1, y1}, {}}};
}

class UserMaskTest : public testing::BoardPageTest {
 protected:
  void Drag(double x0, double y0, double x1, double y1) {
    userMaskPointer(*dp, {ui::PointerPress, x0, y0});
    userMaskPointer(*dp, {ui::PointerDrag, x1, y1});
    userMaskPointer(*dp, {ui::PointerRelease, x1, y1});
  }
  void On(ui::FrameKind k = ui::FrameRect) {
    dp->um.frame = ui::NewFrameTool(k);
    dp->um.active = true;
  }

  // The overlay over the whole 64 x 48 model in a 400 x 300 canvas (zoom 6.25).
  void Overlay() {
    app->Viewer->SetImage(64, 48, ui::RGBABuffer(64 * 48 * 4, 0));
    Frame([&] { app->Viewer->Draw([&](ui::Overlay& o) { userMaskOverlay(*dp, o); }, {}); }, {400, 300});
  }
  // Vertices of the colour in the last frame between two image columns: of outlines, or of
  // text (glyphs sample the font atlas, outlines its white pixel); and their horizontal extent.
  struct Extent {
    int n = 0;
    float x0 = 1e9f, x1 = -1e9f;
  };
  Extent Of(ImU32 col, double xmin, double xmax, bool text = false) const {
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const auto c = app->Viewer->Canvas();
    auto sx = [&](double x) { return float(c.Origin.x + app->Viewer->Pan().x + x * app->Viewer->Zoom()); };
    Extent e;
    for (int l = 0; l < last->CmdListsCount; ++l)
      for (const ImDrawVert& v : last->CmdLists[l]->VtxBuffer) {
        const bool glyph = v.uv.x != white.x || v.uv.y != white.y;
        if (v.col != col || glyph != text || v.pos.x < sx(xmin) || v.pos.x > sx(xmax)) continue;
        ++e.n;
        e.x0 = std::min(e.x0, v.pos.x);
        e.x1 = std::max(e.x1, v.pos.x);
      }
    return e;
  }
};

TEST_F(UserMaskTest, FinishedShapesBecomeRegionsOfTheFocusTargetWithoutRelearning) {
  Align(alignDone);
  ASSERT_TRUE(board->Ready());
  EXPECT_FALSE(userMaskPointer(*dp, {ui::PointerPress, 10, 10})) << "the tool is off";
  On();
  const uint64_t rev = board->Rev(), learn = board->LearnRev();
  const int runs = dp->runs;
  EXPECT_TRUE(userMaskPointer(*dp, {ui::PointerPress, 10, 10}));
  EXPECT_FALSE(app->Viewer->DoubleClickFit()) << "off while a frame is dragged";
  userMaskPointer(*dp, {ui::PointerDrag, 30, 20});
  userMaskPointer(*dp, {ui::PointerRelease, 31, 25});
  EXPECT_TRUE(app->Viewer->DoubleClickFit());
  Settle();
  ASSERT_EQ(board->UserMask().Regions.size(), 1u);
  EXPECT_EQ(board->UserMask().Regions[0], Box(g::Target::Metal, 10, 10, 30, 20)) << "ends at the last drag";
  EXPECT_NE(board->Rev(), rev);
  EXPECT_EQ(board->LearnRev(), learn);
  EXPECT_EQ(dp->runs, runs + 1);
  EXPECT_FALSE(board->Confirmed());
  EXPECT_TRUE(dp->um.active) << "regions are drawn one after another";

  // The sub-tab's target at the time each region is finished; a polygon needs three points.
  dp->focus.target = g::Target::SR;
  On(ui::FramePolygon);
  for (auto [x, y] : {std::pair{40.0, 10.0}, {50.0, 10.0}}) userMaskPointer(*dp, {ui::PointerPress, x, y});
  userMaskPointer(*dp, {ui::PointerRightClick, 50, 10});
  Settle();
  EXPECT_EQ(board->UserMask().Regions.size(), 1u);
  userMaskPointer(*dp, {ui::PointerPress, 45, 20});
  EXPECT_TRUE(userMaskPointer(*dp, {ui::PointerRightClick, 45, 20}));
  Settle();
  ASSERT_EQ(board->UserMask().Regions.size(), 2u);
  EXPECT_EQ(board->UserMask().Regions[1].Target, g::Target::SR);
  EXPECT_EQ(board->UserMask().Regions[1].Shape.Points, (std::vector<g::Pt>{{40, 10}, {50, 10}, {45, 20}}));
}

TEST_F(UserMaskTest, AnUnusableAlignmentTakesNoEventAndTheToolWorksOnceItIsUsable) {
  for (alignState st : {alignOff, alignWorking, alignFailed}) {
    Align(st);
    On();
    EXPECT_FALSE(userMaskPointer(*dp, {ui::PointerPress, 10, 10})) << key(st);
    EXPECT_FALSE(dp->um.frame.Busy()) << key(st);
    EXPECT_TRUE(dp->um.active) << key(st);
  }
  Align(alignDone);
  Drag(10, 10, 20, 20);
  Settle();
  EXPECT_EQ(board->UserMask().Regions.size(), 1u);
}

TEST_F(UserMaskTest, AFullListSetsTheHintAndAddsNothing) {
  Align(alignDone);
  SetLang("en");
  boardState::user(*board).Regions.assign(g::kMaxRegions, Box(g::Target::Metal, 1, 1, 3, 3));
  On();
  Drag(10, 10, 20, 20);
  EXPECT_EQ(app->hint, "The UserMask is full (256 regions at most); delete some first.");
  EXPECT_FALSE(board->Busy()) << "no request reached the board";
  EXPECT_EQ(board->UserMask().Regions.size(), g::kMaxRegions);
}

TEST_F(UserMaskTest, OutlinesAreWiderOnTheFocusTargetAndNarrowRegionsHaveNoLabel) {
  Align(alignDone);
  // At zoom 5.92 the 5 px boxes are 29.6 screen px wide (labelled), the 3 px one 17.8 (not).
  boardState::user(*board).Regions = {Box(g::Target::Metal, 4, 30, 9, 35), Box(g::Target::SR, 20, 30, 25, 35),
                         Box(g::Target::SR, 40, 30, 43, 33)};
  const ImU32 metal = userMaskTargetColor(g::Target::Metal), sr = userMaskTargetColor(g::Target::SR);
  for (g::Target focus : {g::Target::Metal, g::Target::SR}) {
    dp->focus.target = focus;
    Overlay();
    ASSERT_GT(app->Viewer->Zoom() * 5, kUserMaskLabelMinPx);
    ASSERT_LT(app->Viewer->Zoom() * 3, kUserMaskLabelMinPx);
    const Extent m = Of(metal, 0, 15), s = Of(sr, 15, 35);
    const float wider = focus == g::Target::SR ? 1.5f : -1.5f;
    EXPECT_NEAR((s.x1 - s.x0) - (m.x1 - m.x0), wider, 1e-3) << int(focus);
    EXPECT_GT(Of(metal, 0, 15, true).n, 0) << "a wide box carries its label";
    EXPECT_GT(Of(sr, 15, 35, true).n, 0);
    EXPECT_GT(Of(sr, 35, 64).n, 0) << "the narrow box is outlined";
    EXPECT_EQ(Of(sr, 35, 64, true).n, 0) << "but has no label";
  }
  // An unusable alignment still shows the regions.
  Align(alignFailed);
  Overlay();
  EXPECT_GT(Of(metal, 0, 15).n, 0);
  // Without a ready board nothing is drawn.
  boardState::derived(*board).reset();
  Overlay();
  EXPECT_EQ(Of(metal, 0, 64).n + Of(sr, 0, 64).n, 0);
}

TEST_F(UserMaskTest, SectionListsSixteenRowsAndOnlyTheClearButtonsThatApply) {
  SetLang("en");
  boardState::user(*board).Regions.assign(17, Box(g::Target::Metal, 1, 1, 3, 3));
  Align(alignDone);
  auto section = [&] { drawUserMaskSection(*dp); };
  std::string shown = Frame(section);
  EXPECT_NE(shown.find("#16  Metal  Rectangle"), std::string::npos);
  EXPECT_EQ(shown.find("#17"), std::string::npos);
  EXPECT_NE(shown.find("1 more regions not shown."), std::string::npos);
  EXPECT_NE(shown.find("Exclusion target: Metal"), std::string::npos);
  EXPECT_NE(shown.find("Unsaved changes."), std::string::npos) << "a fresh build is not saved";
  EXPECT_EQ(shown.find("must be built"), std::string::npos);
  for (const char* id : {"##btn-defect-um-clear-metal", "##btn-defect-um-clear-all", "##tool-defect-um-pen"})
    EXPECT_TRUE(Locate(section, id)) << id;
  EXPECT_FALSE(Locate(section, "##btn-defect-um-clear-sr")) << "only Metal regions";

  // The rectangle tool on, then off again by its own button.
  const auto rect = Locate(section, "##tool-defect-um-rect");
  ASSERT_TRUE(rect);
  Click(*rect, section);
  EXPECT_TRUE(dp->um.active);
  EXPECT_EQ(dp->um.frame.Kind(), ui::FrameRect);
  EXPECT_EQ(app->hint, "Excluded-region tool: Metal");

  // An unusable alignment hides the shape tools only; the tool stays on.
  Align(alignFailed);
  shown = Frame(section);
  EXPECT_NE(shown.find("The golden board must be built and the alignment finished before regions can be drawn."),
            std::string::npos);
  EXPECT_EQ(shown.find("Exclusion target"), std::string::npos);
  EXPECT_NE(shown.find("#16"), std::string::npos);
  EXPECT_FALSE(Locate(section, "##tool-defect-um-rect"));
  EXPECT_TRUE(Locate(section, "##btn-defect-um-clear-all"));
  EXPECT_TRUE(dp->um.active);

  Align(alignDone);
  Click(*rect, section);
  EXPECT_FALSE(dp->um.active) << "the selected shape's button ends the tool";
}

TEST_F(UserMaskTest, ClearingAndRemovingChangeTheBoardAndRerunThePage) {
  Align(alignDone);
  On();
  Drag(10, 10, 20, 20);
  dp->focus.target = g::Target::SR;
  Drag(30, 10, 40, 20);
  Drag(30, 30, 40, 40);
  Settle();
  ASSERT_EQ(board->UserMask().Count(g::Target::SR), 2);
  struct Step {
    const char* name;
    std::function<void()> op;
    size_t left;
  } steps[] = {
      {"remove the first", [&] { board->RemoveUserRegion(0); }, 2},
      {"clear SR", [&] { board->ClearUserMask(g::Target::SR, false); }, 0},
  };
  for (const Step& s : steps) {
    const uint64_t rev = board->Rev(), learn = board->LearnRev();
    const int runs = dp->runs;
    s.op();
    Settle();
    EXPECT_EQ(board->UserMask().Regions.size(), s.left) << s.name;
    EXPECT_NE(board->Rev(), rev) << s.name;
    EXPECT_EQ(board->LearnRev(), learn) << s.name;
    EXPECT_EQ(dp->runs, runs + 1) << s.name;
    EXPECT_FALSE(board->Confirmed()) << s.name;
  }
  SetLang("en");
  ASSERT_TRUE(board->Save());
  Settle();
  EXPECT_NE(Frame([&] { drawUserMaskSection(*dp); }).find("Saved (regions included)."), std::string::npos);
}

TEST(UserMaskLabels, RegionLabelsAndBounds) {
  initPackage();
  golden::MergeTexts();
  SetLang("en");
  EXPECT_EQ(userMaskRegionLabel(0, {g::Target::SR, {g::ShapeKind::Ellipse, {}, {}, {}}}), "#1  SR  Ellipse");
  EXPECT_EQ(userMaskRegionLabel(15, {g::Target::Metal, {g::ShapeKind::Polygon, {}, {}, {}}}), "#16  Metal  Polygon");
  struct {
    g::Shape s;
    userMaskBox want;
  } cases[] = {
      {{g::ShapeKind::Rect, {30, 5}, {10, 25}, {}}, {10, 5, 20, 20}},
      {{g::ShapeKind::Ellipse, {1, 9}, {4, 3}, {}}, {1, 3, 3, 6}},
      {{g::ShapeKind::Polygon, {}, {}, {{5, 7}, {-2, 9}, {3, 1}}}, {-2, 1, 7, 8}},
      {{g::ShapeKind::Polygon, {9, 9}, {20, 20}, {}}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(userMaskBounds(c.s), c.want) << int(c.s.Kind);
  SetLang("zh");
}

}  // namespace
}  // namespace quev::app::defect
