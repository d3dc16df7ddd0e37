// The defect page's overlay, pointer gestures, hover text and probe report.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <limits>

#include "app/colors.hpp"
#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/defect_overlay.hpp"
#include "app/defect/op_inspect.hpp"
#include "app/defect/probe_text.hpp"
#include "imgui.h"
#include "ui/headless.hpp"

namespace quev::app::defect {
namespace {

using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

// An overlay over an 800 x 600 canvas at the screen origin, pan 0, on a window's draw list.
class OverlayTest : public DefectTest {
 protected:
  void SetUp() override {
    DefectTest::SetUp();
    ImGuiStyle& s = ImGui::GetStyle();
    s.AntiAliasedLines = s.AntiAliasedLinesUseTex = s.AntiAliasedFill = false;
  }
  // The number of vertices body adds.
  int Draw(ui::Viewer& v, const std::function<void(ui::Overlay&)>& body) {
    int added = 0;
    ctx.Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 600));
      ImGui::Begin("##canvas", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ui::Overlay o;
      o.DL = ImGui::GetWindowDrawList();
      o.v = &v;
      o.Min = ImVec2(0, 0);
      o.Max = ImVec2(800, 600);
      const int before = o.DL->VtxBuffer.Size;
      body(o);
      added = o.DL->VtxBuffer.Size - before;
      ImGui::End();
    });
    return added;
  }
  ui::HeadlessContext ctx{800, 600};
};

inspect::Defect Box(double x, double y, int64_t w, inspect::Material m = inspect::Material::Metal,
                    inspect::Polarity pol = inspect::Polarity::Bright) {
  inspect::Defect d;
  d.Material = m;
  d.Polarity = pol;
  d.Area = w * w;
  d.BBox = {static_cast<int64_t>(x), static_cast<int64_t>(y), w, w};
  return d;
}

TEST_F(OverlayTest, BoxesAndLabelsStayWithinTheirBudgetAndOffScreenBoxesCostNothing) {
  struct Case {
    const char* name;
    int offscreen, visible;
    int64_t width;
    float zoom;
    boxMarks want;
  } cases[] = {
      {"5000 visible", 0, 5000, 30, 1, {3000, 200}},
      {"4000 off screen, then 2000", 4000, 2000, 30, 1, {2000, 200}},
      {"24 px wide", 0, 3, 12, 2, {3, 3}},
      {"23.9 px wide", 0, 3, 239, 0.1f, {3, 0}},
  };
  for (const auto& c : cases) {
    ui::Viewer v;
    v.ZoomOn(0, 0, c.zoom);
    inspect::Report rep;
    for (int i = 0; i < c.offscreen; ++i) rep.Defects.push_back(Box(-5000 - i, 10, c.width));
    for (int i = 0; i < c.visible; ++i) rep.Defects.push_back(Box(i % 20, 10, c.width));
    boxMarks got;
    Draw(v, [&](ui::Overlay& o) { got = drawDefectBoxes(o, rep, nullptr); });
    EXPECT_EQ(got.boxes, c.want.boxes) << c.name;
    EXPECT_EQ(got.labels, c.want.labels) << c.name;
  }
}

TEST_F(OverlayTest, TheInspectionPageBoxesOnlyWhatTheFocusLetsThrough) {
  inspect::Report rep;
  for (auto m : {inspect::Material::Metal, inspect::Material::Sr})
    for (auto pol : {inspect::Polarity::Bright, inspect::Polarity::Dark}) rep.Defects.push_back(Box(10, 10, 5, m, pol));
  auto shared = std::make_shared<const inspect::Report>(rep);
  inspect::Report one;
  one.Defects = {rep.Defects[0]};
  ui::Viewer plain;
  const int perBox = Draw(plain, [&](ui::Overlay& o) { drawDefectBoxes(o, one, nullptr); });
  ASSERT_GT(perBox, 0);
  for (const char* profile : {"teach", "studio"}) {
    CountingPanel& p = Make(profile);
    p.lastReport = shared;
    p.focus = {quev::golden::Target::SR, focusDark};
    p.showMarks = false;
    const int drawn = Draw(*app->Viewer, [&](ui::Overlay& o) { p.Overlay(o); });
    EXPECT_EQ(drawn, std::string(profile) == "teach" ? perBox : 4 * perBox) << profile;
  }
}

TEST_F(OverlayTest, TheOperatorPageBoxesEveryDefectAndMarksThePickedOne) {
  // Ten sr defects under the administrator's focus on metal, as the sample machine gives them.
  inspect::Report rep;
  for (int i = 0; i < 10; ++i) rep.Defects.push_back(Box(10 + 40 * i, 10, 5, inspect::Material::Sr));
  inspect::Report one;
  one.Defects = {rep.Defects[0]};
  ui::Viewer plain;
  const int perBox = Draw(plain, [&](ui::Overlay& o) { drawDefectBoxes(o, one, nullptr); });
  ASSERT_GT(perBox, 0);
  CountingPanel& p = Make("teach");
  p.lastReport = std::make_shared<const inspect::Report>(rep);
  p.focus = {quev::golden::Target::Metal, focusAll};
  p.showMarks = false;
  OpInspectPanel op(*app);
  EXPECT_EQ(Draw(*app->Viewer, [&](ui::Overlay& o) { p.Overlay(o); }), 0);
  EXPECT_EQ(Draw(*app->Viewer, [&](ui::Overlay& o) { op.Overlay(o); }), 10 * perBox);
  op.pickRow(p, 3);  // zooms in on it
  const int boxes = Draw(*app->Viewer, [&](ui::Overlay& o) { drawDefectBoxes(o, rep, nullptr); });
  EXPECT_GT(Draw(*app->Viewer, [&](ui::Overlay& o) { op.Overlay(o); }), boxes);
}

strokeEntry SpotEntry(double x, double y, double r, bool enabled = true) {
  auto s = std::make_shared<core::DefectStroke>();
  s->X = x;
  s->Y = y;
  s->Radius = r;
  return strokeEntry{s, nullptr, enabled, false};
}

core::WarpParams Warp(void (*set)(core::WarpParams&)) {
  core::WarpParams w;
  set(w);
  return w;
}

TEST_F(OverlayTest, StrokeOutlinesHideOnAGeometricWarpOnly) {
  struct Case {
    const char* name;
    core::WarpParams warp;
    bool drawn;
  } cases[] = {
      {"identity", {}, true},
      {"photometric only", Warp([](core::WarpParams& w) {
         w.BlurSigma = 1;
         w.NoiseSigma = 3;
         w.Gain = 2;
       }),
       true},
      {"shifted", Warp([](core::WarpParams& w) { w.Tx = 1; }), false},
      {"bend of no number",
       Warp([](core::WarpParams& w) { w.BendAmplitude = std::numeric_limits<double>::quiet_NaN(); }), false},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("studio");
    p.warp = c.warp;
    p.strokes = {SpotEntry(50, 50, 10)};
    p.sel.set = {p.strokes[0].gv};
    const int drawn = Draw(*app->Viewer, [&](ui::Overlay& o) { p.Overlay(o); });
    EXPECT_EQ(drawn > 0, c.drawn) << c.name;
  }
}

TEST_F(OverlayTest, OutlinesAreGreyWhenDisabledElseCyanOrTheStrokesHue) {
  auto coloured = SpotEntry(50, 50, 10);
  coloured.gv->HasColor = true;
  coloured.gv->Color = {0.5, 0.25, 0};
  auto dull = coloured;
  dull.enabled = false;
  strokeEntry scene{nullptr, std::make_shared<core::SceneStroke>(), true, false};
  scene.scene->X = scene.scene->Y = 40;
  scene.scene->Radius = 5;
  struct Case {
    const char* name;
    strokeEntry e;
    ImU32 want;
  } cases[] = {
      {"coloured", coloured, 0xff0080ff},
      {"disabled coloured", dull, colGrey},
      {"plain", SpotEntry(50, 50, 10), colCyan},
      {"scene stroke", scene, colCyan},
  };
  for (const auto& c : cases) {
    ui::Viewer v;
    std::set<ImU32> cols;
    Draw(v, [&](ui::Overlay& o) {
      const int before = o.DL->VtxBuffer.Size;
      drawStrokeOutlines(o, {c.e});
      for (int i = before; i < o.DL->VtxBuffer.Size; ++i) cols.insert(o.DL->VtxBuffer[i].col);
    });
    EXPECT_EQ(cols, std::set<ImU32>{c.want}) << c.name;
  }
}

TEST_F(OverlayTest, SceneStrokesOfUnknownShapesAreOutlinedAsTheDiscsTheRendererPaints) {
  struct Case {
    uint8_t shape;
    float left, right;  // screen x extent at zoom 1
  } cases[] = {{0, 35, 45}, {3, 35, 45}, {4, 35, 45}, {1, 40, 60}, {2, 40, 60}};
  for (const auto& c : cases) {
    strokeEntry e{nullptr, std::make_shared<core::SceneStroke>(), true, false};
    e.scene->Shape = static_cast<core::DefectShape>(c.shape);
    e.scene->X = e.scene->Y = 40;
    e.scene->X2 = 60;
    e.scene->Y2 = 50;
    e.scene->Radius = 5;
    ui::Viewer v;
    float lo = 1e9f, hi = -1e9f;
    Draw(v, [&](ui::Overlay& o) {
      const int before = o.DL->VtxBuffer.Size;
      drawStrokeOutlines(o, {e});
      for (int i = before; i < o.DL->VtxBuffer.Size; ++i) {
        lo = std::min(lo, o.DL->VtxBuffer[i].pos.x);
        hi = std::max(hi, o.DL->VtxBuffer[i].pos.x);
      }
    });
    EXPECT_NEAR(lo, c.left, 1) << int{c.shape};
    EXPECT_NEAR(hi, c.right, 1) << int{c.shape};
  }
}

TEST_F(OverlayTest, BrokenStrokesDrawBoundedOrNotAtAll) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CountingPanel& p = Make("studio");
  auto poly = std::make_shared<core::DefectStroke>();
  poly->Shape = core::ShapePolygon;
  auto huge = std::make_shared<core::DefectStroke>();
  huge->X = 1e300;
  huge->Radius = 1e300;
  p.strokes = {SpotEntry(nan, 10, 5), SpotEntry(10, 10, 0), SpotEntry(10, 10, 1e30), {poly, nullptr, true, false},
               {huge, nullptr, true, false}};
  for (uint8_t shape : {0, 1, 2, 3, 4}) {
    auto sc = std::make_shared<core::SceneStroke>();
    sc->Shape = static_cast<core::DefectShape>(shape);
    sc->X = 20;
    sc->Y = 20;
    sc->X2 = shape == 1 ? 40 : 0;
    sc->Radius = shape == 4 ? nan : 3;
    p.strokes.push_back({nullptr, sc, true, false});
  }
  for (const auto& e : p.strokes)
    if (e.gv) p.sel.set.insert(e.gv);
  const int drawn = Draw(*app->Viewer, [&](ui::Overlay& o) { p.Overlay(o); });
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 20000);
}

TEST_F(DefectTest, GesturesPlaceOneStrokeAndReturnToTheSelectTool) {
  using ui::PointerDrag, ui::PointerPress, ui::PointerRelease;
  struct Case {
    const char* name;
    defectTool tool;
    double dx, dy;
    size_t strokes;
    double radius;  // of a placed spot or line
  } cases[] = {
      {"click places a spot of the brush radius", toolBrightSpot, 0, 0, 1, 6},
      {"1.5 px drag does the same", toolDarkSpot, 1.5, 0, 1, 6},
      {"10 px drag sets the radius", toolForeign, 6, 8, 1, 10},
      {"vertical line", toolBrightLine, 0, 3, 1, 6},
      {"short line", toolDarkLine, 1.9, 1.9, 0, 0},
      {"flat rectangle", toolBrightRect, 10, 1, 0, 0},
      {"rectangle", toolDarkRect, 10, 2, 1, 0},
  };
  for (const auto& c : cases) {
    CountingPanel& p = Make("studio");
    p.tool = c.tool;
    EXPECT_TRUE(p.Pointer({PointerPress, 20, 20})) << c.name;
    EXPECT_TRUE(p.Pointer({PointerDrag, 20 + c.dx, 20 + c.dy})) << c.name;
    EXPECT_TRUE(p.Pointer({PointerRelease, 99, 99})) << c.name;  // the drag's end counts, not the release
    EXPECT_EQ(p.strokes.size(), c.strokes) << c.name;
    EXPECT_EQ(p.tool, toolSelect) << c.name;
    EXPECT_FALSE(p.dragging) << c.name;
    if (c.strokes == 0) continue;
    const strokeEntry& e = p.strokes[0];
    if (e.gv && e.gv->Shape == core::ShapeRect) { EXPECT_EQ(e.gv->X2, 30) << c.name; }
    else EXPECT_EQ(e.gv ? e.gv->Radius : e.scene->Radius, c.radius) << c.name;
  }
  // A release without a press, and a right click, are left to the viewer.
  CountingPanel& p = Make("studio");
  p.tool = toolBrightSpot;
  EXPECT_FALSE(p.Pointer({PointerRelease, 5, 5}));
  EXPECT_FALSE(p.Pointer({ui::PointerRightClick, 5, 5}));
  EXPECT_EQ(p.tool, toolBrightSpot);
}

TEST_F(DefectTest, NothingIsDrawnOnAShiftedCaptureButPhotometricSettingsAllowIt) {
  for (bool shifted : {true, false}) {
    CountingPanel& p = Make("studio");
    p.warp.Gain = 1.5;
    p.warp.BlurSigma = 2;
    if (shifted) p.warp.Ty = 0.5;
    p.tool = toolBrightSpot;
    EXPECT_EQ(p.Pointer({ui::PointerPress, 20, 20}), !shifted);
    EXPECT_EQ(p.Pointer({ui::PointerRelease, 20, 20}), !shifted);
    EXPECT_EQ(p.strokes.size(), shifted ? 0u : 1u);
    EXPECT_EQ(p.tool, shifted ? toolBrightSpot : toolSelect);
  }
}

TEST_F(DefectTest, AThinProbeBoxKeepsThePreviousOneAndStartsNoJob) {
  CountingPanel& p = Make("teach");
  p.test = std::make_shared<const core::GrayImage>(100, 100);
  p.lastReport = std::make_shared<const inspect::Report>();
  const core::Rect old{1, 2, 3, 4};
  p.probeRect = old;
  p.tool = toolProbe;
  p.Pointer({ui::PointerPress, 10, 10});
  p.Pointer({ui::PointerDrag, 11, 60});
  p.Pointer({ui::PointerRelease, 11, 60});
  EXPECT_EQ(p.probeRect, old);
  EXPECT_FALSE(p.lastProbe);
  EXPECT_EQ(p.tool, toolSelect);

  p.tool = toolProbe;
  p.Pointer({ui::PointerPress, 30, 40});
  p.Pointer({ui::PointerDrag, 20, 60});
  p.Pointer({ui::PointerRelease, 20, 60});
  EXPECT_EQ(p.probeRect, (core::Rect{20, 40, 10, 20}));
  app->Jobs.Poll();
  ASSERT_TRUE(p.lastProbe);
  EXPECT_EQ(p.lastProbe->Rect.W, 10);
}

TEST_F(DefectTest, AFinishedFrameBecomesAStrokeAndPolygonEntryKeepsDoubleClicksFromFitting) {
  CountingPanel& p = Make("studio");
  p.frame = ui::NewFrameTool(ui::FramePolygon);
  p.tool = toolFrame;
  for (auto [x, y] : {std::pair{10.0, 10.0}, {40, 10}, {25, 40}}) EXPECT_TRUE(p.Pointer({ui::PointerPress, x, y}));
  EXPECT_FALSE(app->Viewer->DoubleClickFit());
  EXPECT_TRUE(p.Pointer({ui::PointerRightClick, 25, 40}));
  ASSERT_EQ(p.strokes.size(), 1u);
  EXPECT_EQ(p.strokes[0].gv->Shape, core::ShapePolygon);
  EXPECT_EQ(p.strokes[0].gv->Points.size(), 3u);
  EXPECT_EQ(p.tool, toolSelect);
  EXPECT_TRUE(app->Viewer->DoubleClickFit());
  EXPECT_EQ(p.runs, 1);
  // The select tool of the inspection page takes nothing.
  CountingPanel& q = Make("teach");
  EXPECT_FALSE(q.Pointer({ui::PointerPress, 5, 5}));
}

TEST_F(DefectTest, HoverShowsTheGreyValueOrTheDifferenceInsideTheImage) {
  CountingPanel& p = Make("studio");
  p.test = std::make_shared<const core::GrayImage>(core::GrayImage{2, 2, {10, 11, 12, 13}});
  auto golden = std::make_shared<const core::GrayImage>(core::GrayImage{2, 2, {30, 1, 2, 3}});
  auto small = std::make_shared<const core::GrayImage>(core::GrayImage{1, 1, {30}});
  struct Case {
    const char* name;
    const char* view;
    std::shared_ptr<const core::GrayImage> golden;
    int x, y;
    std::string want;
  } cases[] = {
      {"test", "test", golden, 1, 1, "GV 13"},
      {"golden", "golden", golden, 0, 0, "GV 30"},
      {"difference", "diff", golden, 0, 0, "Δ -20"},
      {"difference without golden", "diff", nullptr, 0, 0, "GV 10"},
      {"outside", "test", golden, 2, 0, ""},
      {"negative", "test", golden, 0, -1, ""},
      {"golden view without golden", "golden", nullptr, 0, 0, ""},
      {"smaller golden", "diff", small, 1, 1, ""},
  };
  for (const auto& c : cases) {
    p.viewKind = c.view;
    p.golden = c.golden;
    EXPECT_EQ(p.Hover(c.x, c.y), c.want) << c.name;
  }
}

TEST_F(DefectTest, TheProbeReportExplainsWhyNothingOrSomethingWasReported) {
  inspect::Params params = newInspectParams();
  params.Materials[1].Enabled = true;
  params.Materials[1].Low = 20;
  params.Materials[1].High = 200.4;
  params.Materials[3].Enabled = false;
  auto probe = [](int64_t bright, int64_t dark, size_t defects, int64_t ignored) {
    inspect::ProbeReport r;
    r.Rect = {0, 0, 12, 8};
    r.PerMaterial[1] = {40, 101.25, 9, 250, bright, dark};
    r.PerMaterial[3] = {56, 0, 0, 0, 0, 0};
    r.Defects.resize(defects);
    r.Ignored = ignored;
    return std::optional<inspect::ProbeReport>(r);
  };
  const std::string summary0 = "Box 12×8, 0 intersecting defects";
  const std::string row = "sr: 40 pixels, mean 101.2 [9–250], range [20, 200], bright 3 / dark 4";
  const std::string none = "sr: 40 pixels, mean 101.2 [9–250], range [20, 200], bright 0 / dark 0";
  const std::string off = "metal: inspection is disabled for this material, so its pixels in the box are never flagged.";
  struct Case {
    const char* name;
    std::optional<inspect::ProbeReport> probe;
    std::vector<std::string> want;
  } cases[] = {
      {"no probe", std::nullopt, {"No probe yet."}},
      {"empty box", inspect::ProbeReport{}, {"No probe yet."}},
      {"all inside",
       probe(0, 0, 0, 0),
       {summary0, none, off,
        "Every pixel in the box is inside the accepted interval, so nothing was flagged: a too-wide range misses "
        "defects."}},
      {"filtered",
       probe(3, 4, 0, 0),
       {summary0, row, off,
        "7 out-of-range pixels were flagged, but no contiguous block of them reaches Size (or MinArea), so they were "
        "dropped and there is no defect."}},
      {"detected with an edge margin",
       probe(3, 4, 1, 5),
       {"Box 12×8, 1 intersecting defects", row, off, "1 defects in the box.",
        "Pixels ignored by the edge margin in the box: 5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(probeLines(c.probe, params), c.want) << c.name;
}

TEST_F(DefectTest, WhileTheExclusionToolIsOnItTakesEveryGesture) {
  CountingPanel& p = Make("teach");
  p.tool = toolProbe;
  p.um.active = true;  // without a board the tool takes nothing
  EXPECT_FALSE(p.Pointer({ui::PointerPress, 10, 10}));
  EXPECT_FALSE(p.dragging);
  p.um.active = false;
  EXPECT_TRUE(p.Pointer({ui::PointerPress, 10, 10}));
  EXPECT_TRUE(p.dragging);
}

}  // namespace
}  // namespace quev::app::defect
