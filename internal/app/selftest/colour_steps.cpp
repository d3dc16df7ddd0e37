// The colour steps of the studio's synthesis page and the inspection-parameter steps of the
// teach page: colour blocks, a good unit, over-tight limits, a size rule, a missed defect, a relearn.
#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "app/defect/defect_panel.hpp"
#include "app/selftest/defect_values.hpp"
#include "app/selftest/families.hpp"

namespace quev::app::selftest {

using defect::DefectPanel;

namespace {

constexpr size_t kRed = 0;
constexpr size_t kSr = static_cast<size_t>(inspect::Material::Sr);
constexpr size_t kMetal = static_cast<size_t>(inspect::Material::Metal);

std::string noPage(std::string_view step) { return fmt::format("{}: no defect page", step); }

// The scene is too small for the blocks: the step's message, else empty.
std::string smallModel(const App& a, std::string_view step) {
  if (!a.Scene || (a.Scene->W >= kBlocksMinW && a.Scene->H >= kBlocksMinH)) return {};
  return fmt::format("{}: model {}x{} is smaller than the {}x{} the colour blocks need", step, a.Scene->W, a.Scene->H,
                     kBlocksMinW, kBlocksMinH);
}

void rerun(DefectPanel& p) {
  ++p.renderRev;
  p.requestRun();
}

selftestStep colourStep(Selftest& st, std::shared_ptr<defectValues> v, std::string name, int ch) {
  selftestStep s{name};
  s.enter = [&st, v, ch](App& a) {
    if (ch == 0) {
      showDefectPage(a);
      lightsOn(a);
    }
    DefectPanel* p = defectPage(st);
    if (!p) return;
    if (ch == 0) {
      p->strokes.clear();
      p->sel.set.clear();
      if (a.Scene && smallModel(a, "").empty()) {
        v->blocks = colourBlocks(a.Scene->W, a.Scene->H);
        for (int i = 0; i < 4; ++i)
          p->strokes.push_back(defect::strokeEntry{
              std::make_shared<core::DefectStroke>(colourStroke(v->blocks[static_cast<size_t>(i)], i)), nullptr,
              true, false});
      }
    }
    p->channel = ch;
    rerun(*p);
  };
  s.check = [&st, v, name, ch](Selftest&) -> checkResult {
    if (std::string e = smallModel(st.a, name); !e.empty()) return {{}, e};
    DefectPanel* p = defectPage(st);
    if (!p) return {{}, noPage(name)};
    if (!p->golden || !p->test) return {{}, "colour step: golden/test not rendered"};
    std::array<double, 4> sums{};
    for (size_t i = 0; i < 4; ++i) {
      sums[i] = blockSum(*p->golden, *p->test, v->blocks[i]);
      const bool expected = i == 3 || static_cast<int>(i) == ch;
      if (expected && !(sums[i] > 0)) return {{}, fmt::format("colour block {} sum {}, want > 0", i, fixedReal(sums[i], 1))};
      if (!expected && sums[i] != 0) return {{}, fmt::format("colour block {} sum {}, want 0", i, fixedReal(sums[i], 1))};
    }
    return {{{"redSum", sums[0]}, {"greenSum", sums[1]}, {"blueSum", sums[2]}, {"whiteSum", sums[3]}}, ""};
  };
  return s;
}

selftestStep paramsDialogStep(Selftest& st) {
  selftestStep s{"defect-params-dialog"};
  // The page first, so that its window is on screen for the shot.
  s.enter = [&st](App& a) {
    showDefectPage(a);
    if (DefectPanel* p = defectPage(st)) p->paramsOpen = true;
  };
  s.check = [&st](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p || !p->paramsOpen) return {{}, "params dialog closed unexpectedly"};
    return {{{"paramsDialog", true}}, ""};
  };
  return s;
}

selftestStep goodStep(Selftest& st, std::shared_ptr<defectValues> v) {
  selftestStep s{"inspect-good"};
  s.enter = [&st](App& a) {
    showDefectPage(a);
    lightsOn(a);
    DefectPanel* p = defectPage(st);
    if (!p) return;
    p->strokes.clear();
    p->sel.set.clear();
    p->channel = 0;
    noiseOff(*p);
    p->paramsOpen = false;
    p->resetInspect();
    rerun(*p);
  };
  s.check = [&st, v](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p || !p->Report() || !p->learned[kRed]) return {{}, "inspect-good: report or learned flag missing"};
    const inspect::Report& r = *p->Report();
    const inspect::Params& par = p->inspectParams[kRed];
    const int64_t enabled = enabledPixels(r, par);
    if (r.FlaggedPixels * 20 > enabled)
      return {{}, fmt::format("inspect-good: {} flagged of {} enabled pixels (>5%)", r.FlaggedPixels, enabled)};
    v->goodFlagged = r.FlaggedPixels;
    return {{{"goodFlagged", r.FlaggedPixels},
             {"goodDefects", r.Defects.size()},
             {"metalRange", rangeText(par.Materials[kMetal])},
             {"srRange", rangeText(par.Materials[kSr])}},
            ""};
  };
  return s;
}

selftestStep overkillStep(Selftest& st, std::shared_ptr<defectValues> v) {
  selftestStep s{"inspect-overkill"};
  s.enter = [&st](App&) {
    DefectPanel* p = defectPage(st);
    if (!p) return;
    // Without a report there is no mean to narrow around; the check names it.
    if (const auto rep = p->Report()) {
      for (size_t m : {kMetal, kSr}) {
        const inspect::MaterialStats& ms = rep->PerMaterial[m];
        inspect::MaterialParams& mp = p->inspectParams[kRed].Materials[m];
        std::tie(mp.Low, mp.High) = overkillLimits(ms.Mean, ms.Std);
        mp.Size = 1;
        mp.MinArea = 1;
      }
    }
    p->paramsOpen = true;
    p->requestRun();
  };
  s.check = [&st, v](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p || !p->Report()) return {{}, "inspect-overkill: no report"};
    const inspect::Report& r = *p->Report();
    const auto defects = static_cast<int64_t>(r.Defects.size());
    if (!(defects > 1 && r.FlaggedPixels > 3 * v->goodFlagged))
      return {{}, fmt::format("inspect-overkill: defects {}, flagged {} (good {})", defects, r.FlaggedPixels,
                              v->goodFlagged)};
    v->overkillDefects = defects;
    v->overkillFlagged = r.FlaggedPixels;
    return {{{"overkillDefects", defects}, {"overkillFlagged", r.FlaggedPixels}, {"goodFlagged", v->goodFlagged}}, ""};
  };
  return s;
}

constexpr int64_t kLargeSize = 33;

selftestStep sizeStep(Selftest& st, std::shared_ptr<defectValues> v) {
  selftestStep s{"inspect-size"};
  s.enter = [&st](App&) {
    DefectPanel* p = defectPage(st);
    if (!p) return;
    for (size_t m : {kMetal, kSr}) p->inspectParams[kRed].Materials[m].Size = kLargeSize;
    p->paramsOpen = false;
    p->requestRun();
  };
  s.check = [&st, v](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p || !p->Report()) return {{}, "inspect-size: no report"};
    const inspect::Report& r = *p->Report();
    const auto defects = static_cast<int64_t>(r.Defects.size());
    bool ok = r.Filtered > 0 && defects < v->overkillDefects && r.Filtered + defects == v->overkillDefects &&
              r.FlaggedPixels == v->overkillFlagged;
    for (const inspect::Defect& d : r.Defects) ok = ok && d.Area >= kLargeSize;
    if (!ok)
      return {{}, fmt::format("inspect-size: defects {} (was {}), filtered {}, flagged {} (was {})", defects,
                              v->overkillDefects, r.Filtered, r.FlaggedPixels, v->overkillFlagged)};
    return {{{"smallSizeDefects", v->overkillDefects}, {"largeSizeDefects", defects}, {"filtered", r.Filtered}}, ""};
  };
  return s;
}

selftestStep missStep(Selftest& st, std::shared_ptr<defectValues> v) {
  selftestStep s{"inspect-miss"};
  s.enter = [&st, v](App&) {
    DefectPanel* p = defectPage(st);
    if (!p) return;
    const defect::srPoint at = p->findSrPoint();
    const auto x = static_cast<double>(at.x), y = static_cast<double>(at.y);
    v->drawn = {x - 3, y - 3, 7, 7};
    auto d = std::make_shared<core::DefectStroke>();
    d->Kind = core::DefectBright;
    d->Shape = core::ShapeRect;
    d->X = x - 3;
    d->Y = y - 3;
    d->X2 = x + 3;
    d->Y2 = y + 3;
    d->DeltaGv = 80;
    d->Softness = 0;
    d->Amplitude = core::AmplitudeAbsolute;
    p->strokes.clear();
    p->sel.set.clear();
    p->strokes.push_back(defect::strokeEntry{std::move(d), nullptr, true, false});
    for (size_t m : {kMetal, kSr}) {
      inspect::MaterialParams& mp = p->inspectParams[kRed].Materials[m];
      mp.Low = 0;
      mp.High = 255;
      mp.Size = 3;
      mp.MinArea = 1;
    }
    rerun(*p);
  };
  s.check = [&st, v](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p || !p->golden || !p->test) return {{}, "inspect-miss: golden/test not rendered"};
    const int64_t sum = rectDiffSum(*p->golden, *p->test, v->drawn);
    if (sum <= 0) return {{}, fmt::format("inspect-miss: drawn defect diff {}, want > 0", sum)};
    const auto rep = p->Report();
    if (!rep || rep->FlaggedPixels != 0 || !rep->Defects.empty())
      return {{}, "inspect-miss: over-wide range still flagged pixels"};
    return {{{"drawnDiffSum", sum}, {"flagged", rep->FlaggedPixels}}, ""};
  };
  return s;
}

selftestStep relearnStep(Selftest& st, std::shared_ptr<defectValues> v) {
  selftestStep s{"inspect-relearn"};
  s.enter = [&st](App&) {
    DefectPanel* p = defectPage(st);
    if (!p) return;
    p->requestRelearn();
    p->requestRun();  // the page's relearn only marks the run
  };
  s.check = [&st, v](Selftest&) -> checkResult {
    DefectPanel* p = defectPage(st);
    if (!p || !p->learned[kRed]) return {{}, "inspect-relearn: not learned"};
    const double high = p->inspectParams[kRed].Materials[kSr].High;
    if (!(high < 255)) return {{}, fmt::format("inspect-relearn: SR High {} not narrowed", fixedReal(high, 0))};
    if (!p->Report()) return {{}, "inspect-relearn: no report"};
    const int64_t hits = srHits(*p->Report(), v->drawn);
    if (hits < 1) return {{}, "inspect-relearn: no SR defect intersects the drawn rect"};
    return {{{"srHigh", high}, {"hitDefects", hits}}, ""};
  };
  return s;
}

}  // namespace

std::vector<selftestStep> colourSteps(Selftest& st) {
  auto v = std::make_shared<defectValues>();
  return {colourStep(st, v, "defect-color-red", 0), colourStep(st, v, "defect-color-green", 1),
          colourStep(st, v, "defect-color-blue", 2), paramsDialogStep(st), goodStep(st, v), overkillStep(st, v),
          sizeStep(st, v), missStep(st, v), relearnStep(st, v)};
}

}  // namespace quev::app::selftest
