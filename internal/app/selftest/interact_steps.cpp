// The viewer and page interaction steps: wheel, pan and Shift zoom of the centre viewer, the
// lighting page's measure box, a new bench box, the studio's drawing tools and the probe.
#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "app/align/align_panel.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/light/light_panel.hpp"
#include "app/selftest/families.hpp"
#include "common/format.hpp"
#include "ui/frame_tool.hpp"

namespace quev::app::selftest {

using defect::DefectPanel;

namespace {

// What the interaction steps hand from one step or action to another.
struct interactState {
  float zoomBeforeWheel = 0;
  ImVec2 panBefore{0, 0};
  float zoomBeforeShiftLeft = 0;
  float zoomBeforeShiftRight = 0;
  size_t boxesBefore = 0;
  size_t strokesBefore = 0;
};

bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

checkResult fail(std::string m) { return {{}, std::move(m)}; }

float viewerZoom(const Selftest& st) { return st.a.Viewer ? st.a.Viewer->Zoom() : 0; }

// The ratio in single precision, widened.
double ratio(float now, float before) { return static_cast<double>(now / before); }

ui::viewerInput hover(ImVec2 at) {
  ui::viewerInput in;
  in.mouse = at;
  in.hovered = true;
  return in;
}

ui::viewerInput press(ImVec2 at, int button, bool shift = false) {
  ui::viewerInput in = hover(at);
  in.shift = shift;
  in.clicked[button] = in.down[button] = true;
  return in;
}

ui::viewerInput release(ImVec2 at, int button, bool shift = false) {
  ui::viewerInput in = hover(at);
  in.shift = shift;
  in.released[button] = true;
  return in;
}

std::vector<ui::viewerInput> shiftClick(Selftest& st, int button) {
  const ImVec2 c = st.canvasCenter();
  return {hover(c), press(c, button, true), release(c, button, true), hover(c)};
}

align::AlignPanel* bench(const Selftest& st) { return dynamic_cast<align::AlignPanel*>(st.panel("align")); }

std::string boxText(const core::DefectStroke& g) {
  return fmt::format("{:.0f},{:.0f}\u2192{:.0f},{:.0f}", g.X, g.Y, g.X2, g.Y2);
}

void startStrokes(App& a, interactState& s, defect::defectTool tool, std::optional<ui::FrameKind> frame) {
  DefectPanel* dp = defect::defectPanelOf(&a);
  if (!dp) return;
  s.strokesBefore = dp->strokes.size();
  dp->tool = tool;
  if (frame) dp->frame = ui::NewFrameTool(*frame);
}

// The check of a dragged rectangle or ellipse stroke.
checkResult dragStroke(Selftest& st, const interactState& s, std::string_view what, core::DefectShape shape,
                       bool withTool, std::string_view metric) {
  DefectPanel* dp = defect::defectPanelOf(&st.a);
  if (!dp) return fail("no defect page");
  if (dp->strokes.size() != s.strokesBefore + 1 || dp->tool != defect::toolSelect) {
    std::string m = fmt::format("{} tool drag: strokes {}\u2192{}", what, s.strokesBefore, dp->strokes.size());
    if (withTool) m += fmt::format(", tool {}", static_cast<int>(dp->tool));
    return fail(std::move(m));
  }
  const core::DefectStroke* g = dp->strokes.back().gv.get();
  if (!g || g->Shape != shape || dp->renderRev != dp->renderedRev) return fail(fmt::format("{} stroke not rendered", what));
  return {{{std::string(metric), boxText(*g)}}, ""};
}

}  // namespace

std::vector<selftestStep> interactSteps(Selftest& st) {
  auto s = std::make_shared<interactState>();
  std::vector<selftestStep> out;

  selftestStep wheel{"interact-viewer"};
  wheel.input = [s](Selftest& st) {
    s->zoomBeforeWheel = viewerZoom(st);
    const ImVec2 c = st.canvasCenter();
    ui::viewerInput notch = hover(c);
    notch.wheel = 1;
    return std::vector<ui::viewerInput>{hover(c), notch, hover(c)};
  };
  wheel.check = [s](Selftest& st) -> checkResult {
    if (st.a.Viewer) s->panBefore = st.a.Viewer->Pan();  // whatever the outcome
    const double r = ratio(viewerZoom(st), s->zoomBeforeWheel);
    if (!near(r, 1.2, 0.0001)) return fail(fmt::format("wheel zoom ratio {:.5f}, want 1.2", r));
    return {{{"wheelZoomRatio", r}}, ""};
  };
  out.push_back(wheel);

  selftestStep pan{"interact-pan"};
  pan.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(2, 4, c.x, c.y, 80, -40);
  };
  pan.check = [s](Selftest& st) -> checkResult {
    const ImVec2 p = st.a.Viewer ? st.a.Viewer->Pan() : ImVec2{0, 0};
    const auto dx = static_cast<double>(p.x - s->panBefore.x);
    const auto dy = static_cast<double>(p.y - s->panBefore.y);
    if (!near(dx, 80, 0.01) || !near(dy, -40, 0.01))
      return fail(fmt::format("middle-drag pan ({:.2f}, {:.2f}), want (80, -40)", dx, dy));
    return {{{"panDx", dx}, {"panDy", dy}}, ""};
  };
  out.push_back(pan);

  selftestStep in{"interact-shift-zoom-in"};
  in.input = [s](Selftest& st) {
    s->zoomBeforeShiftLeft = viewerZoom(st);
    return shiftClick(st, 0);
  };
  in.check = [s](Selftest& st) -> checkResult {
    const double r = ratio(viewerZoom(st), s->zoomBeforeShiftLeft);
    if (!near(r, 1.5, 0.0001)) return fail(fmt::format("shift+left zoom ratio {:.5f}, want 1.5", r));
    return {{{"shiftZoomInRatio", r}}, ""};
  };
  out.push_back(in);

  selftestStep outStep{"interact-shift-zoom-out"};
  outStep.input = [s](Selftest& st) {
    s->zoomBeforeShiftRight = viewerZoom(st);
    return shiftClick(st, 1);
  };
  outStep.check = [s](Selftest& st) -> checkResult {
    constexpr double kTwoThirds = 2.0 / 3.0;
    const double r = ratio(viewerZoom(st), s->zoomBeforeShiftRight);
    if (!near(r, kTwoThirds, 0.0001))
      return fail(fmt::format("shift+right zoom ratio {:.5f}, want {:.5f}", r, kTwoThirds));
    return {{{"shiftZoomOutRatio", r}}, ""};
  };
  out.push_back(outStep);

  selftestStep measure{"interact-measure"};
  measure.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 5, c.x, c.y, 100, 80);
  };
  measure.check = [](Selftest& st) -> checkResult {
    auto* lp = dynamic_cast<light::LightPanel*>(st.panel("light"));
    if (!lp || !lp->measure) return fail("left drag did not create a measure box");
    const core::Rect& m = *lp->measure;
    const auto z = static_cast<double>(viewerZoom(st));
    if (!near(m.W, 100 / z, 0.01) || !near(m.H, 80 / z, 0.01))
      return fail(fmt::format("measure box {:.2f}\u00d7{:.2f}, want {:.2f}\u00d7{:.2f}", m.W, m.H, 100 / z, 80 / z));
    if (lp->stats.empty() || lp->stats.front().stats.Roi.W != std::ceil(m.X + m.W) - std::floor(m.X))
      return fail("measure statistics not updated for the dragged box");
    return {{{"measureW", m.W}, {"measureH", m.H}, {"pixels", lp->stats.front().stats.Pixels}}, ""};
  };
  out.push_back(measure);

  selftestStep roi{"interact-align-roi"};
  roi.enter = [s, &st](App&) {
    if (align::AlignPanel* ap = bench(st)) {
      s->boxesBefore = ap->rois.size();
      ap->tool = std::string(align::kToolRoi);
    }
  };
  roi.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 4, c.x - 30, c.y - 30, 60, 50);
  };
  roi.check = [s](Selftest& st) -> checkResult {
    align::AlignPanel* ap = bench(st);
    if (!ap) return fail("no alignment bench");
    if (ap->rois.size() != s->boxesBefore + 1 || ap->tool != align::kToolNone)
      return fail(fmt::format("ROI tool drag: rois {}\u2192{}, tool {}", s->boxesBefore, ap->rois.size(),
                              common::Quote(ap->tool)));
    const core::AlignRoi box = ap->rois.back();
    if (!ap->report || ap->report->Matches.size() != ap->rois.size()) return fail("alignment did not re-run with the new ROI");
    ap->rois.resize(s->boxesBefore);
    ap->dirty = true;
    ap->requestRun(true);
    return {{{"newRoi", fmt::format("{:.0f},{:.0f} {:.0f}\u00d7{:.0f}", box.X, box.Y, box.W, box.H)}}, ""};
  };
  out.push_back(roi);

  selftestStep rect{"interact-defect-rect"};
  rect.enter = [s](App& a) { startStrokes(a, *s, defect::toolBrightRect, std::nullopt); };
  rect.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 3, c.x + 40, c.y + 40, 30, 20);
  };
  rect.check = [s](Selftest& st) { return dragStroke(st, *s, "rect", core::ShapeRect, false, "rect"); };
  out.push_back(rect);

  selftestStep ellipse{"interact-defect-ellipse"};
  ellipse.enter = [s](App& a) { startStrokes(a, *s, defect::toolFrame, ui::FrameEllipse); };
  ellipse.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 3, c.x - 60, c.y - 40, 50, 30);
  };
  ellipse.check = [s](Selftest& st) { return dragStroke(st, *s, "ellipse", core::ShapeEllipse, true, "ellipse"); };
  out.push_back(ellipse);

  selftestStep polygon{"interact-defect-polygon"};
  polygon.enter = [s](App& a) { startStrokes(a, *s, defect::toolFrame, ui::FramePolygon); };
  polygon.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    const ImVec2 pts[] = {{c.x - 60, c.y + 40}, {c.x - 10, c.y + 40}, {c.x - 35, c.y + 90}};
    std::vector<ui::viewerInput> v;
    for (const ImVec2& p : pts) {
      v.push_back(press(p, 0));
      v.push_back(release(p, 0));
    }
    v.push_back(press(pts[2], 1));
    v.push_back(release(pts[2], 1));
    v.push_back(hover(pts[2]));
    return v;
  };
  polygon.check = [s](Selftest& st) -> checkResult {
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp) return fail("no defect page");
    if (dp->strokes.size() != s->strokesBefore + 1 || dp->tool != defect::toolSelect)
      return fail(fmt::format("pen tool: strokes {}\u2192{}, tool {}", s->strokesBefore, dp->strokes.size(),
                              static_cast<int>(dp->tool)));
    const core::DefectStroke* g = dp->strokes.back().gv.get();
    if (!g || g->Shape != core::ShapePolygon || g->Points.size() != 3)
      return fail("polygon stroke not committed with 3 points");
    return {{{"polygonPoints", g->Points.size()}}, ""};
  };
  out.push_back(polygon);

  selftestStep probe{"interact-defect-probe"};
  probe.enter = [](App& a) {
    if (DefectPanel* dp = defect::defectPanelOf(&a)) dp->tool = defect::toolProbe;
  };
  probe.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 3, c.x + 30, c.y + 30, 50, 40);
  };
  probe.check = [](Selftest& st) -> checkResult {
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp || !dp->lastProbe || !dp->probeRect || dp->lastProbe->Rect.W == 0)
      return fail("probe drag produced no probe report");
    int64_t pixels = 0;
    for (const auto& m : dp->lastProbe->PerMaterial) pixels += m.Pixels;
    return {{{"probePixels", pixels}, {"probeDefects", dp->lastProbe->Defects.size()}}, ""};
  };
  out.push_back(probe);
  return out;
}

}  // namespace quev::app::selftest
