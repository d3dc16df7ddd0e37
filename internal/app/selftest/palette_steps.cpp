// The palette steps of both profiles (the pages' tools, the focus view) and the studio's
// selection steps: three strokes, a pick, a Ctrl pick, a rectangle, an edit of the selection.
#include <fmt/format.h>

#include <memory>

#include "app/align/align_panel.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/selftest/defect_values.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/pages.hpp"
#include "common/format.hpp"

namespace quev::app::selftest {

using defect::DefectPanel;

namespace {

constexpr ui::PaletteTool kTools[] = {ui::PalettePick, ui::PaletteRect, ui::PaletteEllipse, ui::PalettePolygon};

const char* toolName(ui::PaletteTool t) {
  switch (t) {
    case ui::PalettePick: return "pick";
    case ui::PaletteRect: return "rect";
    case ui::PaletteEllipse: return "ellipse";
    case ui::PalettePolygon: return "polygon";
    default: return "none";
  }
}

// The supported tools joined with ",".
std::string supported(PaletteHost& h) {
  std::string s;
  for (ui::PaletteTool t : kTools) {
    if (!h.PaletteSupports(t)) continue;
    if (!s.empty()) s += ',';
    s += toolName(t);
  }
  return s;
}

checkResult fail(std::string m) { return {{}, std::move(m)}; }

checkResult studioCaps(Selftest& st) {
  auto* light = dynamic_cast<PaletteHost*>(st.panel("light"));
  if (!light) return fail("palette-caps: light panel does not implement PaletteHost");
  if (!light->PaletteSupports(ui::PaletteRect) || light->PaletteSupports(ui::PalettePick) ||
      light->PaletteSupports(ui::PaletteEllipse) || light->PaletteSupports(ui::PalettePolygon))
    return fail("palette-caps: light panel supports the wrong tools");
  if (light->PaletteTool() != ui::PaletteRect)
    return fail(fmt::format("palette-caps: light panel active tool {}, want rect", int(light->PaletteTool())));
  auto* dp = dynamic_cast<PaletteHost*>(st.panel(defect::kPageID));
  if (!dp) return fail("palette-caps: defect panel does not implement PaletteHost");
  for (ui::PaletteTool t : kTools)
    if (!dp->PaletteSupports(t)) return fail(fmt::format("palette-caps: defect panel does not support tool {}", int(t)));
  return {{{"profile", st.a.profile}, {"light", supported(*light)}, {"defect", supported(*dp)}}, ""};
}

checkResult teachCaps(Selftest& st) {
  Panel* page = st.panel("align");
  auto* host = dynamic_cast<PaletteHost*>(page);
  if (!host) return fail("palette-caps: align panel does not implement PaletteHost");
  if (!host->PaletteSupports(ui::PalettePick) || !host->PaletteSupports(ui::PaletteRect) ||
      host->PaletteSupports(ui::PaletteEllipse) || host->PaletteSupports(ui::PalettePolygon))
    return fail("palette-caps: align panel supports the wrong tools");
  auto* align = dynamic_cast<align::AlignPanel*>(page);
  const auto toolText = [align] { return align ? align->tool : std::string(); };
  const struct {
    ui::PaletteTool t;
    const char *name, *want;
  } sets[] = {{ui::PalettePick, "pick", "select"}, {ui::PaletteRect, "rect", "roi"}, {ui::PaletteNone, "none", "none"}};
  for (const auto& s : sets) {
    host->SetPaletteTool(s.t);
    if (toolText() != s.want)
      return fail(fmt::format("palette-caps: {} set tool {}, want {}", s.name, common::Quote(toolText()), s.want));
  }
  auto* dp = dynamic_cast<PaletteHost*>(st.panel(defect::kPageID));
  if (!dp) return fail("palette-caps: defect panel does not implement PaletteHost");
  for (ui::PaletteTool t : kTools)
    if (dp->PaletteSupports(t)) return fail(fmt::format("palette-caps: defect panel supports tool {} in detect mode", int(t)));
  return {{{"profile", st.a.profile}, {"align", supported(*host)}}, ""};
}

selftestStep capsStep() {
  selftestStep s{"palette-caps"};
  s.enter = [](App& a) { pageStep(a.profile == kStudio ? "light" : "align")(a); };
  s.check = [](Selftest& st) { return st.a.profile == kStudio ? studioCaps(st) : teachCaps(st); };
  return s;
}

double canvasWidth(const App& a) { return a.Viewer ? static_cast<double>(a.Viewer->Canvas().Size.x) : 0; }

selftestStep focusStep(std::shared_ptr<paletteValues> v) {
  selftestStep s{"palette-focus"};
  s.enter = [v](App& a) {
    v->widthBefore = canvasWidth(a);
    a.toggleFocus();
  };
  s.check = [v](Selftest& st) -> checkResult {
    v->widthFocus = canvasWidth(st.a);
    if (!st.a.focusView) return fail("palette-focus: focusView is false");
    if (!(v->widthFocus > v->widthBefore + 600))
      return fail(fmt::format("palette-focus: canvas width {}, want > {}", fixedReal(v->widthFocus, 0),
                              fixedReal(v->widthBefore + 600, 0)));
    return {{{"widthBefore", v->widthBefore}, {"widthFocus", v->widthFocus}}, ""};
  };
  return s;
}

selftestStep focusOffStep() {
  selftestStep s{"palette-focus-off"};
  s.enter = [](App& a) {
    if (a.focusView) a.toggleFocus();
  };
  s.check = [](Selftest& st) -> checkResult {
    if (st.a.focusView) return fail("palette-focus-off: focusView is still true");
    return {{{"focusView", false}}, ""};
  };
  return s;
}

std::shared_ptr<core::DefectStroke> selectionStroke(core::DefectShape shape, double x, double y, double r, uint32_t seed) {
  auto s = std::make_shared<core::DefectStroke>();
  s->Kind = core::DefectBright;
  s->Shape = shape;
  s->X = x;
  s->Y = y;
  s->Radius = r;
  s->DeltaGv = 80;
  s->Softness = 0.3;
  s->Amplitude = core::AmplitudeAbsolute;
  s->Profile = core::ProfileLinear;
  s->Seed = seed;
  return s;
}

selftestStep setupStep(Selftest& st) {
  selftestStep s{"select-setup"};
  s.enter = [&st](App& a) {
    showDefectPage(a);
    DefectPanel* p = defectPage(st);
    if (!p) return;
    p->strokes.clear();
    p->clearSelection();
    noiseOff(*p);
    p->paramsOpen = false;
    p->inspectParams[0] = p->freshParams();
    p->learned[0] = false;
    p->relearn = false;
    const defect::srPoint at = p->findSrPoint();
    const auto x = static_cast<double>(at.x), y = static_cast<double>(at.y);
    const auto bx = static_cast<double>(strokeBColumn(a.Scene.get(), at.x, at.y));
    auto c = selectionStroke(core::ShapeRect, x - 200, y, 0, 13);
    c->X2 = x - 150;
    c->Y2 = y + 30;
    for (auto& g : {selectionStroke(core::ShapeSpot, x, y, 3, 11), selectionStroke(core::ShapeSpot, bx, y, 3, 12), c})
      p->strokes.push_back(defect::strokeEntry{g, nullptr, true, false});
    ++p->renderRev;
    p->requestRun();
    p->SetPaletteTool(ui::PalettePick);
    if (a.Viewer) a.Viewer->ZoomOn(x + 30, y, 4);
  };
  s.check = [&st](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p) return fail("select-setup: 0 strokes, want 3");
    if (p->strokes.size() != 3) return fail(fmt::format("select-setup: {} strokes, want 3", p->strokes.size()));
    if (p->PaletteTool() != ui::PalettePick)
      return fail(fmt::format("select-setup: tool {}, want pick", int(p->PaletteTool())));
    if (!p->PaletteSupports(ui::PaletteEllipse)) return fail("select-setup: ellipse not supported");
    if (!p->test) return fail("select-setup: no test image");
    return {{{"strokes", 3}}, ""};
  };
  return s;
}

// Stroke i of the page's list as a defect stroke; none when the list is shorter.
std::shared_ptr<core::DefectStroke> strokeAt(DefectPanel* p, size_t i) {
  return p && p->strokes.size() > i ? p->strokes[i].gv : nullptr;
}

// The first stroke of the first n the page lacks: "A" or "B"; empty when all are there.
std::string missing(DefectPanel* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!strokeAt(p, i)) return std::string(1, static_cast<char>('A' + i));
  return {};
}

// A click at a stroke's centre; nothing when the page lacks the stroke.
std::vector<ui::viewerInput> clickOn(Selftest& st, size_t i) {
  const auto g = strokeAt(defectPage(st), i);
  if (!g || !st.a.Viewer) return {};
  const ImVec2 at = imageToScreen(*st.a.Viewer, g->X, g->Y);
  return dragInput(0, 1, at.x, at.y, 0, 0);
}

// The selection's size, with fault when it is not exactly the first `want` strokes.
checkResult selectionCheck(Selftest& st, const std::string& name, size_t want, const char* fmtWant) {
  DefectPanel* p = defectPage(st);
  if (std::string m = missing(p, want); !m.empty()) return fail(fmt::format("{}: stroke {} missing", name, m));
  const auto& set = p->sel.set;
  bool ok = set.size() == want;
  for (size_t i = 0; i < want; ++i) ok = ok && set.contains(strokeAt(p, i));
  if (!ok) return fail(fmt::format(fmt::runtime(fmtWant), name, set.size()));
  return {{{"selected", set.size()}}, ""};
}

selftestStep pickStep() {
  selftestStep s{"select-pick"};
  s.input = [](Selftest& st) { return clickOn(st, 0); };
  s.check = [](Selftest& st) { return selectionCheck(st, "select-pick", 1, "{}: selection {}, want stroke A only"); };
  return s;
}

selftestStep ctrlStep() {
  selftestStep s{"select-ctrl"};
  s.input = [](Selftest& st) {
    // Nothing is clicked unless A is there as well.
    if (!missing(defectPage(st), 2).empty()) return std::vector<ui::viewerInput>{};
    return withCtrl(clickOn(st, 1));
  };
  s.check = [](Selftest& st) { return selectionCheck(st, "select-ctrl", 2, "{}: selection {}, want A and B"); };
  return s;
}

selftestStep rectStep(Selftest& st) {
  selftestStep s{"select-rect"};
  s.enter = [&st](App&) {
    if (DefectPanel* p = defectPage(st)) p->SetPaletteTool(ui::PaletteRect);
  };
  s.input = [](Selftest& st) -> std::vector<ui::viewerInput> {
    const auto a = strokeAt(defectPage(st), 0);
    if (!a || !st.a.Viewer) return {};
    const float z = st.a.Viewer->Zoom();
    const ImVec2 at = imageToScreen(*st.a.Viewer, a->X - 8, a->Y - 8);
    return dragInput(0, 4, at.x, at.y, 16 * z, 16 * z);
  };
  s.check = [](Selftest& st) { return selectionCheck(st, "select-rect", 1, "{}: selection {}, want stroke A only"); };
  return s;
}

selftestStep editStep(Selftest& st, std::shared_ptr<paletteValues> v) {
  selftestStep s{"select-edit"};
  s.enter = [&st, v](App&) {
    DefectPanel* p = defectPage(st);
    if (!p) return;
    v->selectedBefore = static_cast<int64_t>(p->selectedStrokes().size());
    p->applyToSelection([](core::DefectStroke& d) {
      d.DeltaGv = 4;
      d.Radius = 1;
    });
  };
  s.check = [v](Selftest& st) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (std::string m = missing(p, 2); !m.empty()) return fail(fmt::format("select-edit: stroke {} missing", m));
    v->editedAfter = 0;
    for (const auto& d : p->selectedStrokes())
      if (d->DeltaGv == 4 && d->Radius == 1) ++v->editedAfter;
    if (v->selectedBefore != 1) return fail(fmt::format("select-edit: selected before {}, want 1", v->selectedBefore));
    if (v->editedAfter != 1) return fail(fmt::format("select-edit: edited {} selected strokes, want 1", v->editedAfter));
    const auto b = strokeAt(p, 1);
    if (b->DeltaGv != 80 || b->Radius != 3)
      return fail(fmt::format("select-edit: stroke B changed (dGV {}, radius {})", fixedReal(b->DeltaGv, 0),
                              fixedReal(b->Radius, 0)));
    if (p->sel.set.size() != 1 || !p->sel.set.contains(strokeAt(p, 0))) return fail("select-edit: selection changed");
    return {{{"selectedBefore", v->selectedBefore}, {"editedAfter", v->editedAfter}}, ""};
  };
  return s;
}

selftestStep selectCapsStep(Selftest& st) {
  selftestStep s{"select-caps"};
  s.enter = [&st](App&) {
    if (DefectPanel* p = defectPage(st)) {
      p->clearSelection();
      p->SetPaletteTool(ui::PaletteNone);
    }
  };
  s.check = [](Selftest& st) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p) return fail("select-caps: tool 1 not supported");
    for (ui::PaletteTool t : kTools)
      if (!p->PaletteSupports(t)) return fail(fmt::format("select-caps: tool {} not supported", int(t)));
    return {{{"defect", supported(*p)}}, ""};
  };
  return s;
}

}  // namespace

std::vector<selftestStep> paletteSteps(Selftest& st) {
  auto v = std::make_shared<paletteValues>();
  return {capsStep(),  focusStep(v),    focusOffStep(),     setupStep(st),   pickStep(),
          ctrlStep(),  rectStep(st),    editStep(st, v),    selectCapsStep(st)};
}

}  // namespace quev::app::selftest
