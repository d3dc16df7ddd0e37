// The live step: following the studio on the UI thread, then rendering and inspecting the
// published description here and comparing with what the studio sent and the page found.
#include "app/selftest/live_steps.hpp"

#include <fmt/format.h>

#include <thread>

#include "app/defect/defect_panel.hpp"
#include "app/defect/inspect_bridge.hpp"
#include "app/selftest/families.hpp"
#include "app/studio/capture_source.hpp"
#include "core/defect_pair.hpp"
#include "inspect/inspect.hpp"

namespace quev::app::selftest {

namespace {

defect::DefectPanel* defectPage(const Selftest& s) {
  return dynamic_cast<defect::DefectPanel*>(s.panel(defect::kPageID));
}

checkResult fail(std::string msg) { return {{}, "live: " + std::move(msg)}; }

}  // namespace

selftestStep liveSelftestStep(Selftest& s, std::chrono::milliseconds wait) {
  selftestStep step{"live"};
  step.enter = [&s, wait](App& a) {
    defect::DefectPanel* page = defectPage(s);
    if (!page) return;  // the check names it
    defect::DefectPanel& dp = *page;
    if (a.align) s.flow = std::move(a.align);
    dp.warp = core::WarpParams{};
    for (size_t i = 0; i < a.panels.size(); ++i)
      if (a.panels[i] == &dp) a.switchTab(static_cast<int>(i));
    dp.inspectParams.fill(dp.freshParams());
    dp.learned = {};
    dp.relearn = false;
    dp.liveFollow = true;
    // The only wait of the walk that blocks the frame loop: the link's dial loop runs meanwhile.
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!dp.snapSrc.live && std::chrono::steady_clock::now() < until) {
      dp.Tick();
      if (dp.snapSrc.live) break;
      std::this_thread::sleep_for(kLiveTickPause);
    }
  };
  step.check = [](Selftest& st) -> checkResult {
    App& a = st.a;
    defect::DefectPanel* page = defectPage(st);
    if (!page) return fail("the defect page is missing");
    defect::DefectPanel& dp = *page;
    const defect::snapSource& src = dp.snapSrc;
    if (!src.live || !src.meta) {
      const std::string addr = a.live ? a.live->addr : a.liveAddr;
      return fail(fmt::format("no camera studio followed on {} (start vistrel with the same -link address)", addr));
    }
    if (!dp.test || !dp.lastReport) return fail("no test image or report");
    if (!a.Scene) return fail("no model loaded");
    snap::CoreRecipe cr = src.meta->Recipe.Core();
    auto lit = studio::localScene(a.Scene, cr.Product);
    if (!lit) return fail(lit.error().Message());
    const int ch = static_cast<int>(defect::channelIndex(dp.channel));
    const core::DefectPair pair =
        core::RenderDefectPairWarped((*lit)->Light, cr.Light, ch, cr.Scene, cr.Defects, cr.Noise, cr.Warp);
    const core::GrayImage& mine = pair.Test;
    const core::GrayImage& got = *dp.test;
    if (mine.Width != got.Width || mine.Height != got.Height || mine.Data.size() != got.Data.size() ||
        !std::equal(mine.Data.begin(), mine.Data.end(), got.Data.begin()))
      return fail("the image received from the studio differs from the render of its published description");
    const auto regions = golden::inspectRegionsFor(&a, a.Scene);
    if (!regions.Material || regions.Width != mine.Width || regions.Height != mine.Height)
      return fail("the inspection regions do not fit the image");
    auto rep = inspect::Inspect(defect::inspectImage(mine), defect::inspectRegions(regions),
                                dp.inspectParams[static_cast<size_t>(ch)]);
    if (!rep) return fail(rep.error().Message());
    const size_t found = dp.lastReport->Defects.size();
    if (rep->Defects.size() != found)
      return fail(fmt::format("found {} defects, inspecting the published description directly finds {}", found,
                              rep->Defects.size()));
    return {{{"studio", dp.liveSt.peer.App},
             {"revision", src.liveRev},
             {"defects", src.meta->Recipe.Defects.size()},
             {"found", found}},
            ""};
  };
  return step;
}

// Only a dialling teach program walks "live"; every earlier step works on the page's own
// simulation, so following is off until then.
std::vector<selftestStep> liveSteps(Selftest& st) {
  if (st.a.profile == kStudio || !st.a.live || !st.a.live->cli) return {};
  if (auto* dp = defect::defectPanelOf(&st.a)) dp->liveFollow = false;
  return {liveSelftestStep(st)};
}

}  // namespace quev::app::selftest
