// Selecting defect strokes with the palette tools, the selection keys and the editor's edits.
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>
#include <optional>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/selection_edit.hpp"
#include "app/defect/synth_sections.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/headless.hpp"
#include "ui/theme.hpp"
#include "ui/units.hpp"
#include "ui/widget_test_support.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;
using strokePtr = std::shared_ptr<core::DefectStroke>;
using strokeSet = std::set<strokePtr>;

strokePtr Spot(double x, double y, double r) {
  auto s = std::make_shared<core::DefectStroke>();
  s->X = x;
  s->Y = y;
  s->Radius = r;
  s->DeltaGv = 60;
  return s;
}

strokePtr Rect(double x0, double y0, double x1, double y1) {
  auto s = std::make_shared<core::DefectStroke>();
  s->Shape = core::ShapeRect;
  s->X = x0;
  s->Y = y0;
  s->X2 = x1;
  s->Y2 = y1;
  return s;
}

class SelectTest : public DefectTest {
 protected:
  CountingPanel& Page(std::initializer_list<strokePtr> gv, float zoom = 1) {
    CountingPanel& p = Make("studio");
    for (const auto& s : gv) p.strokes.push_back({s, nullptr, true, false});
    app->Viewer->ZoomOn(0, 0, zoom);
    return p;
  }
};

TEST_F(SelectTest, APickTakesTheNearestStrokeWithinSixScreenPixels) {
  const auto spot = Spot(50, 50, 10);
  struct Case {
    const char* name;
    float zoom;
    double x;
    bool selected;
  } cases[] = {
      {"5 px outside the rim at zoom 2", 2, 62.5, true},
      {"7 px outside at zoom 0.5", 0.5, 74, false},
      {"inside", 1, 55, true},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Page({spot}, c.zoom);
    p.pickAt(false, c.x, 50);
    EXPECT_EQ(p.sel.set.contains(spot), c.selected) << c.name;
  }
  // Inside both, the smaller wins; of two equal ones the earlier.
  const auto big = Rect(0, 0, 100, 100), small = Spot(40, 40, 3), twin = Spot(40, 40, 3);
  CountingPanel& p = Page({big, small, twin});
  p.pickAt(false, 41, 40);
  EXPECT_EQ(p.sel.set, strokeSet{small});
  p.pickAt(false, 90, 90);
  EXPECT_EQ(p.sel.set, strokeSet{big});
}

TEST_F(SelectTest, CtrlTogglesAndAPlainClickOnNothingEmpties) {
  const auto a = Spot(10, 10, 3), b = Spot(60, 60, 3);
  CountingPanel& p = Page({a, b});
  p.pickAt(false, 10, 10);
  p.pickAt(true, 60, 60);
  EXPECT_EQ(p.sel.set, (strokeSet{a, b}));
  p.pickAt(true, 10, 10);
  EXPECT_EQ(p.sel.set, strokeSet{b});
  p.pickAt(true, 200, 200);
  EXPECT_EQ(p.sel.set, strokeSet{b});
  p.pickAt(false, 200, 200);
  EXPECT_TRUE(p.sel.set.empty());
}

TEST_F(SelectTest, FramesSelectStrokesWhoseCentreTheyHold) {
  const auto s1 = Spot(10, 10, 2), s2 = Spot(20, 10, 2), s3 = Spot(80, 80, 2), s4 = Spot(90, 10, 2);
  const auto large = Rect(40, 40, 100, 100);  // centre (70, 70)
  struct Case {
    const char* name;
    ui::FrameKind kind;
    std::vector<core::Point> points;
    bool ctrl;
    double x0, y0, x1, y1;
    strokeSet want;
  } cases[] = {
      {"rectangle without Ctrl", ui::FrameRect, {}, false, 25, 15, 5, 5, {s1, s2}},
      {"rectangle with Ctrl adds", ui::FrameRect, {}, true, 5, 5, 25, 15, {s1, s2, s4}},
      {"edges count", ui::FrameRect, {}, false, 10, 10, 20, 10, {s1, s2}},
      {"reaching only a large stroke's outline", ui::FrameRect, {}, false, 35, 35, 60, 60, {}},
      {"ellipse", ui::FrameEllipse, {}, false, 0, 0, 30, 20, {s1, s2}},
      {"flat ellipse", ui::FrameEllipse, {}, false, 0, 10, 30, 10, {}},
      {"polygon", ui::FramePolygon, {{60, 60}, {100, 60}, {100, 100}, {60, 100}}, false, 0, 0, 0, 0, {s3, large}},
      {"two vertices", ui::FramePolygon, {{0, 0}, {100, 100}}, false, 0, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Page({s1, s2, s3, s4, large});
    p.sel.set = {s4};
    p.selectByFrame(c.kind, c.points, c.ctrl, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(p.sel.set, c.want) << c.name;
  }
}

TEST_F(SelectTest, FrameToolsPickOnAClickAndThePolygonAddsAVertexInstead) {
  const auto s = Spot(30, 30, 4);
  for (auto tool : {ui::PalettePick, ui::PaletteRect, ui::PaletteEllipse, ui::PalettePolygon}) {
    CountingPanel& p = Page({s});
    p.SetPaletteTool(tool);
    const bool pressed = p.Pointer({ui::PointerPress, 30, 30});
    p.Pointer({ui::PointerRelease, 30, 30});
    EXPECT_EQ(pressed, tool != ui::PalettePick) << tool;  // the pick leaves the viewer free to pan
    EXPECT_EQ(p.sel.set.size(), tool == ui::PalettePolygon ? 0u : 1u) << tool;
    EXPECT_EQ(p.sel.frame->Points().size(), tool == ui::PalettePolygon ? 1u : 0u) << tool;
    EXPECT_EQ(app->Viewer->DoubleClickFit(), tool != ui::PalettePolygon) << tool;
  }
  // A dragged rectangle frame selects by centre.
  CountingPanel& p = Page({s});
  p.SetPaletteTool(ui::PaletteRect);
  p.Pointer({ui::PointerPress, 20, 20});
  p.Pointer({ui::PointerDrag, 40, 40});
  p.Pointer({ui::PointerRelease, 40, 40});
  EXPECT_EQ(p.sel.set, strokeSet{s});
}

TEST_F(SelectTest, ThePaletteOffersItsToolsOnlyOnAFlatSynthesisPage) {
  struct Case {
    const char* name;
    const char* profile;
    double tx;
    bool supported;
  } cases[] = {{"synthesis", "studio", 0, true}, {"inspection", "teach", 0, false}, {"warped", "studio", 3, false}};
  for (const auto& c : cases) {
    CountingPanel& p = Make(c.profile);
    p.warp = core::WarpParams{};
    p.warp.Tx = c.tx;
    for (auto t : {ui::PalettePick, ui::PaletteRect, ui::PaletteEllipse, ui::PalettePolygon})
      EXPECT_EQ(p.PaletteSupports(t), c.supported) << c.name << t;
    EXPECT_FALSE(p.PaletteSupports(ui::PaletteNone)) << c.name;
    EXPECT_FALSE(p.PaletteSupports(ui::PaletteTool(5))) << c.name;
  }
  // Choosing a tool ends a drawing tool and names the gesture; a drawing tool hides the choice.
  CountingPanel& p = Make("studio");
  p.tool = toolFrame;
  p.frame = ui::NewFrameTool(ui::FramePolygon);
  p.frame.Pointer({ui::PointerPress, 5, 5});
  p.dragging = true;
  app->Viewer->SetDoubleClickFit(false);
  p.SetPaletteTool(ui::PaletteEllipse);
  EXPECT_EQ(p.tool, toolSelect);
  EXPECT_FALSE(p.dragging || p.frame.Busy());
  EXPECT_TRUE(app->Viewer->DoubleClickFit());
  EXPECT_EQ(p.sel.frame->Kind(), ui::FrameEllipse);
  EXPECT_EQ(app->hint, "Ellipse frame: drag to select strokes whose centre is inside, Ctrl+drag adds");
  p.tool = toolBrightSpot;
  EXPECT_EQ(p.PaletteTool(), ui::PaletteNone);
  p.tool = toolSelect;
  EXPECT_EQ(p.PaletteTool(), ui::PaletteEllipse);
  p.SetPaletteTool(ui::PaletteNone);
  EXPECT_EQ(app->hint, "");
}

TEST_F(SelectTest, EscCancelsAHalfPolygonFirstThenDropsTheSelectionAndDeleteKeepsSceneStrokes) {
  const auto a = Spot(10, 10, 3), b = Spot(50, 50, 3);
  CountingPanel& p = Page({a, b});
  auto scene = std::make_shared<core::SceneStroke>();
  p.strokes.insert(p.strokes.begin() + 1, strokeEntry{nullptr, scene, false, false});
  p.SetPaletteTool(ui::PalettePolygon);
  p.sel.set = {a};
  p.Pointer({ui::PointerPress, 70, 70});
  p.Pointer({ui::PointerPress, 90, 70});
  ui::HeadlessContext ctx;
  auto keys = [&] { ctx.Frame([&] { p.handleSelectKeys(); }); };
  ctx.Press(GLFW_KEY_BACKSPACE, keys);
  EXPECT_EQ(p.sel.frame->Points().size(), 1u);
  ctx.Press(GLFW_KEY_ESCAPE, keys);
  EXPECT_FALSE(p.sel.frame->Busy());
  EXPECT_EQ(p.sel.set, strokeSet{a});
  ctx.Press(GLFW_KEY_ESCAPE, keys);
  EXPECT_TRUE(p.sel.set.empty());

  p.sel.set = {a};
  const uint64_t rev = p.renderRev;
  ctx.Press(GLFW_KEY_DELETE, keys);
  ASSERT_EQ(p.strokes.size(), 2u);
  EXPECT_EQ(p.strokes[0].scene, scene);
  EXPECT_FALSE(p.strokes[0].enabled);
  EXPECT_EQ(p.strokes[1].gv, b);
  EXPECT_TRUE(p.sel.set.empty());
  EXPECT_EQ(p.renderRev, rev + 1);
  EXPECT_EQ(p.runs, 1);
  ctx.Press(GLFW_KEY_DELETE, keys);  // nothing selected
  EXPECT_EQ(p.runs, 1);
}

TEST_F(SelectTest, OneEscEndsThePagesFrameDrawingAndDropsTheSelectionOfAnIdleSelectionFrame) {
  const auto a = Spot(10, 10, 3);
  CountingPanel& p = Page({a});
  p.SetPaletteTool(ui::PaletteRect);
  p.sel.set = {a};
  p.tool = toolFrame;
  p.frame = ui::NewFrameTool(ui::FramePolygon);
  p.frame.Pointer({ui::PointerPress, 5, 5});
  ui::HeadlessContext ctx;
  ctx.Press(GLFW_KEY_ESCAPE, [&] {
    ctx.Frame([&] {
      ImGui::Begin("left");
      p.DrawLeft();
      ImGui::End();
    });
  });
  EXPECT_EQ(p.tool, toolSelect);
  EXPECT_FALSE(p.frame.Busy());
  EXPECT_TRUE(p.sel.set.empty());
}

TEST_F(SelectTest, AStrokeCountsAsDetectedWhenADefectBoxComesWithinTwoPixels) {
  const auto s = Rect(20, 20, 30, 30);
  CountingPanel& p = Page({s});
  EXPECT_FALSE(p.strokeDetected(*s));
  struct Case {
    int64_t x;
    bool want;
  } cases[] = {{15, true}, {14, false}, {31, true}, {32, false}};  // boxes 4 wide, gaps 1 and 2 px
  for (const auto& c : cases) {
    auto rep = std::make_shared<inspect::Report>();
    inspect::Defect d;
    d.BBox = {c.x, 22, 4, 4};
    rep->Defects = {d};
    p.lastReport = rep;
    EXPECT_EQ(p.strokeDetected(*s), c.want) << c.x;
  }
}

TEST(SelectionEdit, WeakerAndStrongerScaleAmplitudeAndTheSizeOfSpotsAndLines) {
  auto make = [](core::DefectShape shape, core::DefectAmplitude amp, double delta, double pct, double r) {
    core::DefectStroke s;
    s.Shape = shape;
    s.Amplitude = amp;
    s.DeltaGv = delta;
    s.RelativePct = pct;
    s.TargetGv = 250;
    s.Radius = r;
    return s;
  };
  struct Case {
    const char* name;
    core::DefectStroke s;
    bool stronger;
    double delta, pct, target, r;
  } cases[] = {
      {"absolute spot clearer", make(core::ShapeSpot, core::AmplitudeAbsolute, 230, 0, 38), true, 255, 0, 250, 40},
      {"absolute line hidden", make(core::ShapeLine, core::AmplitudeAbsolute, 1.1, 0, 0.52), false, 1, 0, 250, 0.5},
      {"relative rect clearer", make(core::ShapeRect, core::AmplitudeRelative, 0, 280, 0), true, 0, 300, 250, 0},
      {"target rect unchanged", make(core::ShapeRect, core::AmplitudeTarget, 0, 0, 0), true, 0, 0, 250, 0},
      {"target spot takes the size step", make(core::ShapeSpot, core::AmplitudeTarget, 0, 0, 10), true, 0, 0, 250, 11},
  };
  for (auto c : cases) {
    if (c.stronger) makeStronger(c.s);
    else makeWeaker(c.s);
    EXPECT_DOUBLE_EQ(c.s.DeltaGv, c.delta) << c.name;
    EXPECT_DOUBLE_EQ(c.s.RelativePct, c.pct) << c.name;
    EXPECT_DOUBLE_EQ(c.s.TargetGv, c.target) << c.name;
    EXPECT_DOUBLE_EQ(c.s.Radius, c.r) << c.name;
  }
}

TEST(SelectionEdit, ANewAmplitudeModeFillsInAMissingValue) {
  core::DefectStroke dark;
  dark.Kind = core::DefectDark;
  dark.DeltaGv = 70;
  setAmplitudeMode(dark, core::AmplitudeTarget);
  EXPECT_EQ(dark.TargetGv, 10);
  EXPECT_TRUE(dark.HasTarget);
  setAmplitudeMode(dark, core::AmplitudeAbsolute);
  EXPECT_EQ(dark.DeltaGv, 70);
  core::DefectStroke bright;
  setAmplitudeMode(bright, core::AmplitudeTarget);
  EXPECT_EQ(bright.TargetGv, 250);
  setAmplitudeMode(bright, core::AmplitudeRelative);
  EXPECT_EQ(bright.RelativePct, 40);
  setAmplitudeMode(bright, core::AmplitudeAbsolute);
  EXPECT_EQ(bright.DeltaGv, 60);
  bright.TargetGv = 99;
  setAmplitudeMode(bright, core::AmplitudeTarget);
  EXPECT_EQ(bright.TargetGv, 99);
}

TEST_F(SelectTest, EditsReachEverySelectedStrokeInListOrderWithOneRender) {
  const auto rel = Spot(10, 10, 3), abs = Spot(50, 50, 3), other = Spot(90, 90, 3);
  rel->Amplitude = core::AmplitudeRelative;
  rel->RelativePct = 20;
  CountingPanel& p = Page({rel, abs, other});
  p.sel.set = {abs, rel};
  std::vector<strokePtr> order;
  const uint64_t rev = p.renderRev;
  const auto slider = valueEdit(core::AmplitudeRelative, 50);  // the first stroke shows its percentage
  p.applyToSelection([&](core::DefectStroke& s) {
    order.push_back(s.X == 10 ? rel : abs);
    slider(s);
  });
  EXPECT_EQ(order, (std::vector<strokePtr>{rel, abs}));
  EXPECT_EQ(rel->RelativePct, 50);
  EXPECT_EQ(abs->RelativePct, 50);
  EXPECT_EQ(abs->DeltaGv, 60);
  EXPECT_EQ(other->RelativePct, 0);
  EXPECT_EQ(p.renderRev, rev + 1);
  EXPECT_EQ(p.runs, 1);
  p.sel.set = {abs};
  p.applyToSelection(valueEdit(core::AmplitudeTarget, 30));
  EXPECT_EQ(abs->TargetGv, 30);
  EXPECT_TRUE(abs->HasTarget);
  EXPECT_EQ(abs->Amplitude, core::AmplitudeAbsolute);
  p.sel.set.clear();
  p.applyToSelection([](core::DefectStroke& s) { s.X = 0; });
  EXPECT_EQ(p.runs, 2);
}

class EditorTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    look_.emplace();
  }
  void TearDown() override {
    look_.reset();
    SelectTest::TearDown();
  }
  // The viewer fills the display, as the shell's centre would, then the page's dialogs.
  void Frame(DefectPanel& p) { Frame(p, ctx); }
  void Frame(DefectPanel& p, ui::HeadlessContext& in) {
    in.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1600, 1000));
      ImGui::Begin("centre", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      app->Viewer->Draw({}, {});
      ImGui::End();
      p.DrawDialogs();
    });
  }
  ImGuiWindow* Editor() const {
    ImGuiWindow* w = ImGui::FindWindowByName("##defect-selection");
    return w && w->Active ? w : nullptr;
  }
  ui::HeadlessContext ctx{1600, 1000};
  std::optional<ui::test::TestLook> look_;
};

TEST_F(EditorTest, TheEditorOpensInsideTheCanvasAtEveryFontSize) {
  for (float font : {13.0f, 16.0f, 28.0f}) {
    SCOPED_TRACE(font);
    ui::SetFontPx(font);
    ui::HeadlessContext fresh{1600, 1000};  // a first opening each time
    const auto a = Spot(10, 10, 3);
    CountingPanel& p = Page({a});
    p.sel.set = {a};
    Frame(p, fresh);
    Frame(p, fresh);
    ImGuiWindow* w = Editor();
    ASSERT_NE(w, nullptr);
    const ui::Viewer::CanvasRect c = app->Viewer->Canvas();
    EXPECT_GE(w->Pos.x, c.Origin.x);
    EXPECT_GE(w->Pos.y, c.Origin.y);
    EXPECT_LE(w->Pos.x + w->Size.x, c.Origin.x + c.Size.x);
    EXPECT_LE(w->Pos.y + w->Size.y, c.Origin.y + c.Size.y);
    EXPECT_NEAR(w->Size.y, ui::sc(360), 1);
  }
  ui::SetFontPx(13);
}

TEST_F(EditorTest, TheEditorShowsWhileStrokesAreSelectedAndItsCloseButtonDropsThem) {
  const auto a = Spot(10, 10, 3), b = Spot(50, 50, 3);
  CountingPanel& p = Page({a, b});
  Frame(p);
  EXPECT_EQ(Editor(), nullptr);
  p.sel.set = {a, b};
  Frame(p);
  ImGuiWindow* w = Editor();
  ASSERT_NE(w, nullptr);
  const ui::Viewer::CanvasRect c = app->Viewer->Canvas();
  EXPECT_EQ(w->Pos.x, c.Origin.x + c.Size.x - 386);
  EXPECT_EQ(w->Pos.y, c.Origin.y + c.Size.y - 372);
  EXPECT_EQ(w->Size.x, 320);
  EXPECT_EQ(w->Size.y, 360);
  // A stroke the list removed leaves the selection at once; the last one closes the editor.
  ASSERT_TRUE(deleteStroke(p, 1));
  Frame(p);
  EXPECT_EQ(p.sel.set, strokeSet{a});
  ASSERT_NE(Editor(), nullptr);
  const ImVec2 pos = Editor()->Pos;
  ctx.Click(pos.x + 320 - 3 - 18 + 8, pos.y + 6 + 7, [&] { Frame(p); });
  EXPECT_TRUE(p.sel.set.empty());
  EXPECT_EQ(p.runs, 0);
  Frame(p);
  EXPECT_EQ(Editor(), nullptr);
}

}  // namespace
}  // namespace quev::app::defect
