// The viewer and page interaction steps on the small board: their inputs, a clean walk in both
// programs, and the faulty states each check names.
#include <gtest/gtest.h>

#include "app/align/align_panel.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "app/light/light_panel.hpp"
#include "app/selftest/step_fixture_test.hpp"

namespace quev::app::selftest {
namespace {

using InteractWalk = testing::StepWalk<mkref::Size::Small>;

const std::set<std::string> kTeach = {"load",          "teach-legacy",       "teach-start",
                                      "interact-viewer", "interact-pan",     "interact-shift-zoom-in",
                                      "interact-shift-zoom-out", "align-dark-zh", "interact-align-roi",
                                      "defect-dark-zh", "interact-defect-probe"};
const std::set<std::string> kStudio = {"load",          "light-dark-zh",          "interact-viewer",
                                       "interact-pan",  "interact-shift-zoom-in", "interact-shift-zoom-out",
                                       "interact-measure", "defect-dark-zh",      "interact-defect-rect",
                                       "interact-defect-ellipse", "interact-defect-polygon"};

TEST_F(InteractWalk, Inputs) {
  Selftest& st = Start("studio", kStudio);
  Run();  // a laid-out canvas
  const ImVec2 c = st.canvasCenter();
  const auto pan = StepOf(st, "interact-pan").input(st);
  ASSERT_EQ(pan.size(), 8u);
  int moves = 0;
  for (const auto& in : pan) {
    EXPECT_TRUE(in.hovered);
    if (in.delta.x == 0 && in.delta.y == 0) continue;
    ++moves;
    EXPECT_EQ(in.delta.x, 20);
    EXPECT_EQ(in.delta.y, -10);
    EXPECT_TRUE(in.down[2]);
  }
  EXPECT_EQ(moves, 4);
  EXPECT_EQ(pan.front().mouse.x, c.x);
  EXPECT_EQ(pan.back().mouse.x, c.x + 80);
  EXPECT_EQ(pan.back().mouse.y, c.y - 40);

  const auto poly = StepOf(st, "interact-defect-polygon").input(st);
  ASSERT_EQ(poly.size(), 9u);
  for (const auto& in : poly) {
    EXPECT_TRUE(in.hovered);
    EXPECT_EQ(in.delta.x, 0);
    EXPECT_EQ(in.delta.y, 0);
  }
  EXPECT_TRUE(poly[0].clicked[0] && poly[0].down[0]);
  EXPECT_TRUE(poly[1].released[0]);
  EXPECT_EQ(poly[4].mouse.x, c.x - 35);
  EXPECT_EQ(poly[4].mouse.y, c.y + 90);
  EXPECT_TRUE(poly[6].clicked[1] && poly[6].down[1]);
  EXPECT_TRUE(poly[7].released[1]);
  EXPECT_EQ(poly[8].mouse.x, poly[6].mouse.x);

  const auto shift = StepOf(st, "interact-shift-zoom-out").input(st);
  ASSERT_EQ(shift.size(), 4u);
  EXPECT_TRUE(shift[1].shift && shift[1].clicked[1] && shift[1].down[1]);
  EXPECT_TRUE(shift[2].shift && shift[2].released[1]);
  EXPECT_FALSE(shift[3].shift);
}

TEST_F(InteractWalk, StudioPasses) {
  Selftest& st = Start("studio", kStudio);
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  EXPECT_NEAR(r["interact-viewer"]["wheelZoomRatio"].get<double>(), 1.2, 1e-4);
  EXPECT_NEAR(r["interact-pan"]["panDx"].get<double>(), 80, 0.01);
  EXPECT_NEAR(r["interact-pan"]["panDy"].get<double>(), -40, 0.01);
  EXPECT_NEAR(r["interact-shift-zoom-in"]["shiftZoomInRatio"].get<double>(), 1.5, 1e-4);
  EXPECT_NEAR(r["interact-shift-zoom-out"]["shiftZoomOutRatio"].get<double>(), 2.0 / 3.0, 1e-4);
  const double z = app->Viewer->Zoom();  // the defect steps left the zoom alone
  EXPECT_NEAR(r["interact-measure"]["measureW"].get<double>(), 100 / z, 0.01);
  EXPECT_NEAR(r["interact-measure"]["measureH"].get<double>(), 80 / z, 0.01);
  EXPECT_GT(r["interact-measure"]["pixels"].get<int64_t>(), 0);
  EXPECT_EQ(r["interact-defect-polygon"]["polygonPoints"], 3);
  EXPECT_TRUE(r["interact-defect-rect"]["rect"].get<std::string>().find("\u2192") != std::string::npos);
  // Frames: max(20, n + 15) for a step without job work.
  EXPECT_EQ(r["interact-viewer"]["frames"], 20);
  EXPECT_EQ(r["interact-pan"]["frames"], 23);
  EXPECT_EQ(r["interact-shift-zoom-in"]["frames"], 20);
  EXPECT_GE(r["interact-measure"]["frames"].get<int>(), 24);
}

TEST_F(InteractWalk, TeachPasses) {
  Selftest& st = Start("teach", kTeach);
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  EXPECT_NEAR(r["interact-pan"]["panDx"].get<double>(), 80, 0.01);
  EXPECT_TRUE(r["interact-align-roi"]["newRoi"].get<std::string>().find("\u00d7") != std::string::npos);
  EXPECT_GT(r["interact-defect-probe"]["probePixels"].get<int64_t>(), 0);
  // The new box went again.
  auto* ap = dynamic_cast<align::AlignPanel*>(app->panelByID("align"));
  ASSERT_NE(ap, nullptr);
  EXPECT_EQ(ap->rois.size(), app->Scene->MachineRois.size());
}

TEST_F(InteractWalk, ChecksNameTheFault) {
  const struct {
    const char* name;
    const char* profile;
    const std::set<std::string>* steps;
    std::function<void(InteractWalk&, Selftest&)> fault;
    std::function<std::string(App&)> want;
  } cases[] = {
      {"viewer zoom at the limit", "teach", &kTeach,
       [](InteractWalk&, Selftest& st) {
         AfterEnter(st, "interact-viewer", [](App& a) { a.Viewer->ZoomOn(10, 10, 64); });
       },
       [](App&) { return std::string("interact-viewer: wheel zoom ratio 1.00000, want 1.2"); }},
      {"bench drag under 4 working px", "teach", &kTeach,
       [](InteractWalk&, Selftest& st) {
         AfterEnter(st, "interact-align-roi", [](App& a) {
           auto* ap = dynamic_cast<align::AlignPanel*>(a.panelByID("align"));
           a.Viewer->ZoomOn(double(ap->tpl->Width) / 2, double(ap->tpl->Height) / 2, 16);
         });
       },
       [](App& a) {
         const size_t n = a.Scene->MachineRois.size();
         return "interact-align-roi: ROI tool drag: rois " + std::to_string(n) + "\u2192" + std::to_string(n) +
                ", tool \"none\"";
       }},
      {"studio capture warped", "studio", &kStudio,
       [](InteractWalk&, Selftest& st) {
         AfterEnter(st, "interact-defect-rect",
                    [](App& a) { defect::defectPanelOf(&a)->warp = defect::warpPresetByID("slight"); });
       },
       [](App& a) {
         const std::string n = std::to_string(defect::defectPanelOf(&a)->strokes.size());
         return "interact-defect-rect: rect tool drag: strokes " + n + "\u2192" + n;
       }},
      {"render not applied", "studio", &kStudio,
       [](InteractWalk&, Selftest& st) {
         BeforeCheck(st, "interact-defect-ellipse", [](Selftest& t) { ++defect::defectPanelOf(&t.a)->renderRev; });
       },
       [](App&) { return std::string("interact-defect-ellipse: ellipse stroke not rendered"); }},
      {"view refitted before the pan check", "teach", &kTeach,
       [](InteractWalk&, Selftest& st) { AfterEnter(st, "interact-pan", [](App& a) { a.Viewer->Fit(); }); },
       [](App&) { return std::string("interact-pan: middle-drag pan ("); }},
      {"zoom at the limit before Shift+left", "studio", &kStudio,
       [](InteractWalk&, Selftest& st) {
         AfterEnter(st, "interact-shift-zoom-in", [](App& a) { a.Viewer->ZoomOn(10, 10, 64); });
       },
       [](App&) { return std::string("interact-shift-zoom-in: shift+left zoom ratio 1.00000, want 1.5"); }},
      {"zoom at the floor before Shift+right", "studio", &kStudio,
       [](InteractWalk&, Selftest& st) {
         AfterEnter(st, "interact-shift-zoom-out", [](App& a) { a.Viewer->ZoomOn(10, 10, ui::Viewer::kMinZoom); });
       },
       [](App&) { return std::string("interact-shift-zoom-out: shift+right zoom ratio 1.00000, want 0.66667"); }},
      {"statistics of another box", "studio", &kStudio,
       [](InteractWalk&, Selftest& st) {
         BeforeCheck(st, "interact-measure", [](Selftest& t) {
           dynamic_cast<light::LightPanel*>(t.panel("light"))->stats.front().stats.Roi.W += 1;
         });
       },
       [](App&) { return std::string("interact-measure: measure statistics not updated for the dragged box"); }},
      {"polygon short of a point", "studio", &kStudio,
       [](InteractWalk&, Selftest& st) {
         BeforeCheck(st, "interact-defect-polygon",
                     [](Selftest& t) { defect::defectPanelOf(&t.a)->strokes.back().gv->Points.pop_back(); });
       },
       [](App&) { return std::string("interact-defect-polygon: polygon stroke not committed with 3 points"); }},
      {"no probe", "teach", &kTeach,
       [](InteractWalk&, Selftest& st) {
         BeforeCheck(st, "interact-defect-probe", [](Selftest& t) { defect::defectPanelOf(&t.a)->lastProbe.reset(); });
       },
       [](App&) { return std::string("interact-defect-probe: probe drag produced no probe report"); }},
  };
  for (const auto& c : cases) {
    Selftest& st = Start(c.profile, *c.steps);
    c.fault(*this, st);
    Run();
    ASSERT_FALSE(st.errors.empty()) << c.name;
    const std::string want = c.want(*app);
    if (want.ends_with("(")) {
      EXPECT_TRUE(st.errors[0].starts_with(want)) << c.name << ": " << st.errors[0];
    } else {
      EXPECT_EQ(st.errors[0], want) << c.name;
    }
    EXPECT_EQ(st.results.size(), st.steps.size()) << c.name << ": the walk went on";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace quev::app::selftest
