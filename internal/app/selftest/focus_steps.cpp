// The defect focus steps: the Metal and SR sub-tabs, the polarity filter, the tint of the
// focused material, its defect rows, and that a region drawn under the SR sub-tab is an SR region.
#include <fmt/format.h>

#include <memory>

#include "app/selftest/board_phrases.hpp"
#include "app/selftest/board_verbs.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/flow_state.hpp"
#include "app/selftest/pages.hpp"

namespace quev::app::selftest {

namespace {

namespace g = quev::golden;
using defect::DefectPanel;

// The rows of the focus and how many of them have a material or a polarity.
struct rowCounts {
  int64_t rows = 0, material = 0, bright = 0, dark = 0;
};

rowCounts countRows(DefectPanel& dp, inspect::Material m) {
  rowCounts c;
  const auto rep = dp.Report();
  if (!rep) return c;
  for (int i : dp.focusRows()) {
    const inspect::Defect& d = rep->Defects[static_cast<size_t>(i)];
    ++c.rows;
    c.material += d.Material == m ? 1 : 0;
    c.bright += d.Polarity == inspect::Polarity::Bright ? 1 : 0;
    c.dark += d.Polarity == inspect::Polarity::Dark ? 1 : 0;
  }
  return c;
}

// Every step needs the page; the messages of a missing one are this package's own.
template <class F>
std::function<checkResult(Selftest&)> onPage(std::string_view step, F f) {
  return [step, f](Selftest& st) -> checkResult {
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp) return noDefectPage(step);
    return f(st, *dp);
  };
}

template <class F>
std::function<void(App&)> withPage(F f) {
  return [f](App& a) {
    if (DefectPanel* dp = defect::defectPanelOf(&a)) f(*dp);
  };
}

// The rows of the SR sub-tab under a polarity filter.
checkResult srRowsBase(std::string_view step, const rowCounts& c) {
  if (c.material != c.rows) return stepError(step, fmt::format("{} of {} rows are SR", c.material, c.rows));
  return {};
}

selftestStep metalStep(Selftest& st) {
  selftestStep s{"defect-focus-metal"};
  s.enter = [&st](App& a) {
    darkZh(a);
    confirmBoxes(st);
    gotoPage(a, defect::kPageID);
    if (DefectPanel* dp = defect::defectPanelOf(&a)) {
      dp->paramsOpen = false;
      dp->SelectSubTab(0);
      dp->focus.polarity = defect::focusAll;
      dp->RunInspect();
    }
  };
  constexpr std::string_view step = "defect-focus-metal";
  s.check = onPage(step, [step](Selftest& st, DefectPanel& dp) -> checkResult {
    const Panel* active = st.a.ActivePanel();
    if (!active || active->ID() != defect::kPageID) return stepError(step, "the defect page is not shown");
    if (!defect::userMaskDrawable(dp))
      return stepError(step, fmt::format("regions cannot be drawn yet (align state {})", stateName(dp.AlignState())));
    const defect::tintKey key = dp.focusTintKey();
    if (!key.on || key.target != g::Target::Metal)
      return stepError(step, fmt::format("focus tint key {}, want on and metal", tintForm(key)));
    if (!(dp.tintShown == key))
      return stepError(step, fmt::format("shown tint {}, want {}", tintForm(dp.tintShown), tintForm(key)));
    const SubTabList tabs = dp.SubTabs();
    if (tabs.items.size() != 2 || tabs.selected != 0)
      return stepError(step, fmt::format("{} sub-tabs, active {}, want 2 and 0", tabs.items.size(), tabs.selected));
    if (dp.SubTabNote().empty()) return stepError(step, "empty sub-tab note");
    const rowCounts c = countRows(dp, inspect::Material::Metal);
    if (c.material != c.rows) return stepError(step, fmt::format("{} of {} rows are Metal", c.material, c.rows));
    const int64_t metal = materialCount(dp.Report().get(), inspect::Material::Metal);
    if (c.rows != metal) return stepError(step, fmt::format("{} rows, want {} Metal defects", c.rows, metal));
    return {{{"rows", c.rows}, {"metal", metal}, {"tint", true}}, ""};
  });
  return s;
}

selftestStep srStep() {
  selftestStep s{"defect-focus-sr"};
  s.enter = withPage([](DefectPanel& dp) { dp.SelectSubTab(1); });
  constexpr std::string_view step = "defect-focus-sr";
  s.check = onPage(step, [step](Selftest& st, DefectPanel& dp) -> checkResult {
    const auto* b = golden::boardOf(&st.a);
    const defect::tintKey want{true, g::Target::SR, b ? b->Rev() : 0};
    if (!(dp.tintShown == want))
      return stepError(step, fmt::format("shown tint {}, want {}", tintForm(dp.tintShown), tintForm(want)));
    const int active = dp.SubTabs().selected;
    if (active != 1) return stepError(step, fmt::format("active sub-tab {}, want 1", active));
    const rowCounts c = countRows(dp, inspect::Material::Sr);
    if (c.material != c.rows) return stepError(step, fmt::format("{} of {} rows are SR", c.material, c.rows));
    const int64_t sr = materialCount(dp.Report().get(), inspect::Material::Sr);
    if (c.rows != sr) return stepError(step, fmt::format("{} rows, want {} SR defects", c.rows, sr));
    return {{{"rows", c.rows}, {"sr", sr}}, ""};
  });
  return s;
}

// The SR defects of the report in all and by polarity.
defect::focusCounts srCounts(const DefectPanel& dp) {
  return defect::countFocus(dp.Report().get(), inspect::Material::Sr);
}

selftestStep brightStep() {
  selftestStep s{"defect-focus-bright"};
  s.enter = withPage([](DefectPanel& dp) { dp.focus.polarity = defect::focusBright; });
  constexpr std::string_view step = "defect-focus-bright";
  s.check = onPage(step, [step](Selftest&, DefectPanel& dp) -> checkResult {
    const defect::focusCounts all = srCounts(dp);
    const rowCounts c = countRows(dp, inspect::Material::Sr);
    if (checkResult r = srRowsBase(step, c); !r.err.empty()) return r;
    if (c.bright != c.rows) return stepError(step, fmt::format("{} of {} rows are bright", c.bright, c.rows));
    if (c.rows != all.bright)
      return stepError(step, fmt::format("{} rows, want {} bright SR defects (of {})", c.rows, all.bright, all.all));
    return {{{"rows", c.rows}, {"bright", all.bright}, {"all", all.all}}, ""};
  });
  return s;
}

selftestStep darkStep() {
  selftestStep s{"defect-focus-dark"};
  s.enter = withPage([](DefectPanel& dp) { dp.focus.polarity = defect::focusDark; });
  constexpr std::string_view step = "defect-focus-dark";
  s.check = onPage(step, [step](Selftest&, DefectPanel& dp) -> checkResult {
    const defect::focusCounts all = srCounts(dp);
    const rowCounts c = countRows(dp, inspect::Material::Sr);
    if (checkResult r = srRowsBase(step, c); !r.err.empty()) return r;
    if (c.dark != c.rows) return stepError(step, fmt::format("{} of {} rows are dark", c.dark, c.rows));
    if (c.rows != all.dark) return stepError(step, fmt::format("{} rows, want {} dark SR defects", c.rows, all.dark));
    if (all.bright + all.dark != all.all)
      return stepError(step, fmt::format("bright {} + dark {} != all {}", all.bright, all.dark, all.all));
    return {{{"rows", c.rows}, {"dark", all.dark}, {"bright", all.bright}, {"all", all.all}}, ""};
  });
  return s;
}

selftestStep userMaskTargetStep() {
  selftestStep s{"defect-focus-usermask-target"};
  s.enter = withPage([](DefectPanel& dp) {
    dp.focus.polarity = defect::focusAll;
    dp.SelectSubTab(1);
    dp.um.active = true;
    dp.um.frame = ui::FrameTool(ui::FrameRect);
    dp.um.frame.Reset();
  });
  s.input = [](Selftest& st) {
    const ImVec2 c = st.canvasCenter();
    return dragInput(0, 4, c.x - 40, c.y - 30, 80, 60);
  };
  s.check = [](Selftest& st) -> checkResult {
    constexpr std::string_view step = "defect-focus-usermask-target";
    const golden::goldenBoard* b = golden::goldenBoardOf(&st.a);
    if (!b || !b->Ready()) return stepError(step, "the golden board is not ready");
    const auto& list = b->UserMask().Regions;
    if (list.size() != 1) return stepError(step, fmt::format("{} regions, want 1", list.size()));
    if (list[0].Target != g::Target::SR)
      return stepError(step, fmt::format("region target {}, want sr", targetName(list[0].Target)));
    const auto d = b->Derived();
    if (!d) return noDerived(step);
    if (d->userMetalPx != 0)
      return stepError(step, fmt::format("{} Metal pixels removed by an SR region, want 0", d->userMetalPx));
    return {{{"regions", 1}, {"userSRPx", d->userSRPx}}, ""};
  };
  return s;
}

selftestStep resetStep() {
  selftestStep s{"defect-focus-reset"};
  s.enter = [](App& a) {
    if (auto* b = golden::goldenBoardOf(&a)) b->ClearUserMask(g::Target::Metal, true);
    if (DefectPanel* dp = defect::defectPanelOf(&a)) {
      defect::userMaskStop(*dp);
      dp->SelectSubTab(0);
      dp->focus.polarity = defect::focusAll;
      dp->RunInspect();
    }
  };
  constexpr std::string_view step = "defect-focus-reset";
  s.check = [step](Selftest& st) -> checkResult {
    const golden::goldenBoard* b = golden::goldenBoardOf(&st.a);
    if (!b) return noBoard(step);
    const size_t left = b->UserMask().Regions.size();
    if (left != 0) return stepError(step, fmt::format("{} regions left, want 0", left));
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp) return noDefectPage(step);
    if (!(dp->focus == defect::defectFocus{g::Target::Metal, defect::focusAll}))
      return stepError(step, fmt::format("focus {}, want metal / all", focusForm(dp->focus)));
    const defect::tintKey key = dp->focusTintKey();
    if (!key.on || key.target != g::Target::Metal)
      return stepError(step, fmt::format("focus tint key {}, want on and metal", tintForm(key)));
    if (!(dp->tintShown == key))
      return stepError(step, fmt::format("shown tint {}, want {}", tintForm(dp->tintShown), tintForm(key)));
    disarmAndCapture(st.a);
    return {{{"tint", true}, {"target", 0}}, ""};
  };
  return s;
}

}  // namespace

std::vector<selftestStep> focusSteps(Selftest& st) {
  return {metalStep(st), srStep(), brightStep(), darkStep(), userMaskTargetStep(), resetStep()};
}

}  // namespace quev::app::selftest
