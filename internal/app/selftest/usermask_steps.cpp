// The user exclusion mask steps: drawing a region on the defect page, Metal and SR regions,
// clearing them, and what a region over an SR defect does to the inspection.
#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "app/selftest/board_phrases.hpp"
#include "app/selftest/board_verbs.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/flow_state.hpp"
#include "app/selftest/pages.hpp"
#include "common/format.hpp"

namespace quev::app::selftest {

namespace {

namespace g = quev::golden;
using defect::DefectPanel;
using golden::goldenBoard;

// What the steps note for later ones; zero until the noting check passes.
struct maskNotes {
  int64_t metalRegionPx = 0;
  int64_t baseDefects = 0;
  int64_t baseSR = 0;
  core::Rect rect;
  g::Shape shape;
};

size_t regions(App& a) {
  const goldenBoard* b = boardIn(a);
  return b ? b->UserMask().Regions.size() : 0;
}

bool activeDefect(const App& a) {
  const Panel* p = a.ActivePanel();
  return p && p->ID() == defect::kPageID;
}

// SR defects whose centroid lies in the rectangle, its right and bottom edges outside.
int64_t srInRect(const inspect::Report& rep, const core::Rect& r) {
  int64_t n = 0;
  for (const inspect::Defect& d : rep.Defects)
    if (d.Material == inspect::Material::Sr && d.CentroidX >= r.X && d.CentroidX < r.X + r.W && d.CentroidY >= r.Y &&
        d.CentroidY < r.Y + r.H)
      ++n;
  return n;
}

void drawRegions(DefectPanel& dp, g::Target target) {
  dp.um.active = true;
  dp.focus.target = target;
  dp.um.frame = ui::FrameTool(ui::FrameRect);
  dp.um.frame.Reset();
}

selftestStep readyStep(Selftest& st) {
  selftestStep s{"defect-usermask-ready"};
  s.enter = [&st](App& a) {
    darkZh(a);
    autoMask(a);
    if (goldenBoard* b = boardIn(a)) {
      b->SetPadding(4);
      b->SetSRInset(4);
      b->ClearUserMask(g::Target::Metal, true);
    }
    confirmBoxes(st);
    gotoPage(a, defect::kPageID);
    if (DefectPanel* dp = defect::defectPanelOf(&a)) dp->paramsOpen = false;
    runInspect(a);
  };
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "defect-usermask-ready";
    if (!activeDefect(st.a)) return stepError(step, "the defect page is not shown");
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp) return noDefectPage(step);
    if (!defect::userMaskDrawable(*dp))
      return stepError(step, fmt::format("regions cannot be drawn yet (align state {})", stateName(dp->AlignState())));
    return {{{"drawable", true}}, ""};
  };
  return s;
}

selftestStep drawStep(std::shared_ptr<maskNotes> n) {
  selftestStep s{"defect-usermask-draw"};
  s.enter = [](App& a) {
    if (DefectPanel* dp = defect::defectPanelOf(&a)) drawRegions(*dp, g::Target::Metal);
  };
  s.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 4, c.x - 40, c.y - 30, 80, 60);
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "defect-usermask-draw";
    if (!activeDefect(st.a)) return stepError(step, "the defect page is not shown");
    goldenBoard* b = boardIn(st.a);
    if (!b || !b->Ready()) return stepError(step, "the golden board is not ready");
    const auto& list = b->UserMask().Regions;
    if (list.size() != 1) return stepError(step, fmt::format("{} regions, want 1", list.size()));
    if (list[0].Target != g::Target::Metal)
      return stepError(step, fmt::format("region target {}, want metal", targetName(list[0].Target)));
    if (list[0].Shape.Kind != g::ShapeKind::Rect)
      return stepError(step, fmt::format("region kind {}, want rect", static_cast<int>(list[0].Shape.Kind)));
    const auto d = b->Derived();
    if (!d) return noDerived(step);
    if (d->userMetalPx <= 0) return stepError(step, fmt::format("{} Metal pixels removed, want > 0", d->userMetalPx));
    if (d->userSRPx != 0)
      return stepError(step, fmt::format("{} SR pixels removed by a Metal region, want 0", d->userSRPx));
    n->metalRegionPx = d->userMetalPx;
    return {{{"regions", 1}, {"userMetalPx", d->userMetalPx}, {"userSRPx", d->userSRPx}}, ""};
  };
  return s;
}

selftestStep srRegionStep(std::shared_ptr<maskNotes> n) {
  selftestStep s{"golden-user-sr-region"};
  s.enter = [](App& a) {
    DefectPanel* dp = defect::defectPanelOf(&a);
    if (!dp) return;
    const defect::srPoint p = dp->findSrPoint();
    dp->um.active = true;
    dp->focus.target = g::Target::SR;
    dp->um.frame.Reset();
    g::Shape shape;
    shape.P0 = {static_cast<double>(p.x - 60), static_cast<double>(p.y - 60)};
    shape.P1 = {static_cast<double>(p.x + 60), static_cast<double>(p.y + 60)};
    if (goldenBoard* b = boardIn(a)) b->AddUserRegion(g::Target::SR, shape);
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-user-sr-region";
    const size_t count = regions(st.a);
    if (count != 2) return stepError(step, fmt::format("{} regions, want 2", count));
    goldenBoard* b = boardIn(st.a);
    const g::Region& second = b->UserMask().Regions[1];
    if (second.Target != g::Target::SR)
      return stepError(step, fmt::format("second region target {}, want sr", targetName(second.Target)));
    const auto d = b->Derived();
    if (!d) return noDerived(step);
    if (d->userSRPx < 1) return stepError(step, fmt::format("{} SR pixels removed, want > 0", d->userSRPx));
    if (d->userMetalPx != n->metalRegionPx)
      return stepError(step, fmt::format("{} Metal pixels removed, was {} after the Metal region", d->userMetalPx,
                                         n->metalRegionPx));
    if (DefectPanel* dp = defect::defectPanelOf(&st.a)) defect::userMaskStop(*dp);
    return {{{"regions", 2}, {"userMetalPx", d->userMetalPx}, {"userSRPx", d->userSRPx}}, ""};
  };
  return s;
}

void clearRegions(App& a) {
  if (goldenBoard* b = boardIn(a)) b->ClearUserMask(g::Target::Metal, true);
}

selftestStep clearStep() {
  selftestStep s{"golden-user-clear"};
  s.enter = clearRegions;
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-user-clear";
    const size_t count = regions(st.a);
    if (count != 0) return stepError(step, fmt::format("{} regions left, want 0", count));
    goldenBoard* b = boardIn(st.a);
    const auto d = b ? b->Derived() : nullptr;
    if (!d) return noDerived(step);
    if (d->userMetalPx != 0 || d->userSRPx != 0)
      return stepError(step, fmt::format("{} Metal / {} SR pixels removed, want 0 / 0", d->userMetalPx, d->userSRPx));
    return {{{"userMetalPx", d->userMetalPx}, {"userSRPx", d->userSRPx}}, ""};
  };
  return s;
}

selftestStep baselineStep(Selftest& st, std::shared_ptr<maskNotes> n) {
  selftestStep s{"golden-user-baseline"};
  s.enter = [&st](App& a) {
    darkZh(a);
    DefectPanel* dp = defect::defectPanelOf(&a);
    if (dp) {
      dp->channel = 0;
      dp->strokes.clear();
      dp->addAutoDefects();
    }
    confirmBoxes(st);
    if (dp) {
      dp->resetInspect();
      ++dp->renderRev;
      dp->RunInspect();
    }
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-user-baseline";
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    const auto rep = dp ? dp->lastReport : nullptr;
    if (!rep) return stepError(step, "no report");
    const auto first = std::find_if(rep->Defects.begin(), rep->Defects.end(),
                                    [](const inspect::Defect& d) { return d.Material == inspect::Material::Sr; });
    if (first == rep->Defects.end())
      return stepError(step,
                       fmt::format("no SR defect in the report (Metal {}, SR {}, Open {}, Base {}), cannot place the "
                                   "region",
                                   materialCount(rep.get(), inspect::Material::Metal),
                                   materialCount(rep.get(), inspect::Material::Sr),
                                   materialCount(rep.get(), inspect::Material::Open),
                                   materialCount(rep.get(), inspect::Material::Base)));
    const double ws = static_cast<double>(sceneW(st.a)), hs = static_cast<double>(sceneH(st.a));
    const auto& bb = first->BBox;
    const double x0 = std::max(0.0, static_cast<double>(bb.X) - 12), y0 = std::max(0.0, static_cast<double>(bb.Y) - 12);
    const double x1 = std::min(ws, static_cast<double>(bb.X + bb.W) + 12);
    const double y1 = std::min(hs, static_cast<double>(bb.Y + bb.H) + 12);
    n->rect = core::Rect{x0, y0, x1 - x0, y1 - y0};
    n->shape = g::Shape{g::ShapeKind::Rect, {x0, y0}, {x1, y1}, {}};
    n->baseDefects = static_cast<int64_t>(rep->Defects.size());
    n->baseSR = materialCount(rep.get(), inspect::Material::Sr);
    return {{{"defects", n->baseDefects},
             {"sr", n->baseSR},
             {"rect", fmt::format("{:.0f},{:.0f} {:.0f}\u00d7{:.0f}", n->rect.X, n->rect.Y, n->rect.W, n->rect.H)},
             {"centroidX", first->CentroidX},
             {"centroidY", first->CentroidY}},
            ""};
  };
  return s;
}

selftestStep addOverStep(std::string name, g::Target target, std::shared_ptr<maskNotes> n) {
  selftestStep s{std::move(name)};
  s.enter = [target, n](App& a) {
    // A rectangle left at zero size by a failed baseline is refused by the board's validation.
    if (goldenBoard* b = boardIn(a)) b->AddUserRegion(target, n->shape);
    runInspect(a);
  };
  return s;
}

selftestStep metalKeepsStep(std::shared_ptr<maskNotes> n) {
  selftestStep s = addOverStep("golden-user-metal-keeps-sr", g::Target::Metal, n);
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-user-metal-keeps-sr";
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    const auto rep = dp ? dp->lastReport : nullptr;
    if (!rep) return stepError(step, "no report");
    const int64_t inRect = srInRect(*rep, n->rect);
    if (inRect < 1) return stepError(step, "no SR defect inside the Metal region any more");
    const int64_t sr = materialCount(rep.get(), inspect::Material::Sr);
    if (sr != n->baseSR) return stepError(step, fmt::format("{} SR defects, want {}", sr, n->baseSR));
    const goldenBoard* b = boardIn(st.a);
    const auto d = b ? b->Derived() : nullptr;
    return {{{"srInRect", inRect}, {"defects", rep->Defects.size()}, {"userMetalPx", d ? d->userMetalPx : 0}}, ""};
  };
  return s;
}

selftestStep srRemovesStep(std::shared_ptr<maskNotes> n) {
  selftestStep s = addOverStep("golden-user-sr-removes", g::Target::SR, n);
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-user-sr-removes";
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    const auto rep = dp ? dp->lastReport : nullptr;
    if (!rep) return stepError(step, "no report");
    const int64_t inRect = srInRect(*rep, n->rect);
    if (inRect != 0) return stepError(step, fmt::format("{} SR defects still inside the region", inRect));
    const auto defects = static_cast<int64_t>(rep->Defects.size());
    if (defects > n->baseDefects - 1)
      return stepError(step, fmt::format("{} defects, want at most {}", defects, n->baseDefects - 1));
    const goldenBoard* b = boardIn(st.a);
    const auto d = b ? b->Derived() : nullptr;
    if (!d || d->userSRPx <= 0) return stepError(step, "no SR pixels removed by the region");
    if (!dp->learned[0]) return stepError(step, "the UserMask edit made the detection forget its intervals");
    const uint64_t learnRev = b->LearnRev();
    if (dp->goldenRev != learnRev)
      return stepError(step, fmt::format("detection learns revision {}, board at {}", dp->goldenRev, learnRev));
    if (dp->AlignState() != defect::alignDone)
      return stepError(step, fmt::format("align state {}, want done", stateName(dp->AlignState())));
    return {{{"defects", defects}, {"base", n->baseDefects}, {"userSRPx", d->userSRPx}, {"learnRev", learnRev}}, ""};
  };
  return s;
}

selftestStep restoreStep(std::shared_ptr<maskNotes> n) {
  selftestStep s{"golden-user-restore"};
  s.enter = [](App& a) {
    clearRegions(a);
    runInspect(a);
  };
  s.check = [n](Selftest& st) -> checkResult {
    constexpr std::string_view step = "golden-user-restore";
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    const auto rep = dp ? dp->lastReport : nullptr;
    if (!rep) return stepError(step, "no report");
    disarmAndCapture(st.a);  // whatever the count says
    const auto defects = static_cast<int64_t>(rep->Defects.size());
    if (defects != n->baseDefects)
      return stepError(step, fmt::format("{} defects, want {} again", defects, n->baseDefects));
    return {{{"defects", defects}, {"base", n->baseDefects}}, ""};
  };
  return s;
}

}  // namespace

std::vector<selftestStep> userMaskSteps(Selftest& st) {
  auto n = std::make_shared<maskNotes>();
  return {readyStep(st),       drawStep(n),       srRegionStep(n),  clearStep(),
          baselineStep(st, n), metalKeepsStep(n), srRemovesStep(n), restoreStep(n)};
}

}  // namespace quev::app::selftest
