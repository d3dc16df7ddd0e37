// The studio's scenario autosave check of an unchanged scene against one encoding of it, and a
// synthesis page frame with autosave on against one with it off.
#ifdef QUEV_BENCH_HAS_app_studio
#include <stdlib.h>

#include "app/capture_dir.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/studio/live_texts.hpp"
#include "app/studio/scenario.hpp"
#include "app/studio/services.hpp"
#include "common/temp_dir.hpp"
#include "pair.hpp"
#include "snap/scenario_xml.hpp"
#include "teach_page.hpp"

namespace quev::bench {
namespace {

// A studio page on a 512 x 384 model holding n strokes, its scenario armed in a folder of its own.
struct StudioPage {
  StudioPage(int64_t n, bool remember) : tp(512, 384, "studio") {
    ::setenv(app::kCapturesEnv, dir.path().c_str(), 1);
    app::studio::MergeTexts();
    page = std::make_unique<app::defect::DefectPanel>(*tp.a, app::defect::defectModeSynth,
                                                       app::studio::NewServices());
    tp.a->allPanels.push_back(page.get());
    page->ModelLoaded();
    page->strokes.clear();
    for (int64_t i = 0; i < n; ++i) {
      auto d = std::make_shared<core::DefectStroke>();
      d->X = static_cast<double>(8 + i * 13 % 496);
      d->Y = static_cast<double>(8 + i * 7 % 368);
      d->Radius = 2 + static_cast<double>(i % 5);
      d->DeltaGv = 40;
      page->strokes.push_back({std::move(d), nullptr, i % 9 != 0, i % 10 == 0});
    }
    page->studio.scen.remember = remember;
    // The stroke list as the file holds it, so the checks find nothing to write.
    page->studio.scen.lastSaved = *snap::MarshalScenario(app::studio::scenarioSnapshot(*page));
  }
  ~StudioPage() {
    tp.a->allPanels.clear();
    ::unsetenv(app::kCapturesEnv);
  }
  common::TempDir dir{"quev-bench-scen"};
  TeachPage tp;
  std::unique_ptr<app::defect::DefectPanel> page;
};

Registrar autosaveRow([] {
  AddPair(
      "scenario-autosave/1000",
      [](benchmark::State& st) {
        StudioPage sp(1000, true);
        for (auto _ : st) app::studio::autosaveScenario(*sp.page);
        if (!sp.page->studio.scen.msgKey.empty()) st.SkipWithError("the unchanged scene was written");
      },
      [](benchmark::State& st) {
        StudioPage sp(1000, true);
        const snap::Scenario s = app::studio::scenarioSnapshot(*sp.page);
        for (auto _ : st) benchmark::DoNotOptimize(snap::MarshalScenario(s));
      });
});

void SynthFrames(benchmark::State& st, bool remember) {
  StudioPage sp(1000, remember);
  auto frame = [&] {
    sp.page->Tick();
    DrawDefectPage(*sp.page);
  };
  for (int i = 0; i < 3; ++i) sp.tp.ctx.Frame(frame);
  for (auto _ : st) benchmark::DoNotOptimize(sp.tp.ctx.Frame(frame));
}

Registrar frameRow([] {
  AddPair(
      "frame-studio-autosave/1000-strokes", [](benchmark::State& st) { SynthFrames(st, true); },
      [](benchmark::State& st) { SynthFrames(st, false); });
});

}  // namespace
}  // namespace quev::bench
#endif
