// Figure row of the alignment-box page: one whole headless frame in which a new 5860x4020
// capture, packed on the page's view job, is handed to the viewer; the goal is at most 20 ms.
#if defined(QUEV_BENCH_HAS_app) && defined(QUEV_BENCH_HAS_app_startup) && defined(QUEV_BENCH_HAS_app_align)
#include <memory>
#include <string>
#include <vector>

#include "app/align/flow_panel.hpp"
#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/frame_driver.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"
#include "ui/fonts.hpp"

namespace quev::bench {
namespace {

constexpr double kGoalMs = 20;

// turns: 2 gives every frame a capture it has not shown yet; 1 shows the same one throughout,
// the frame without packing beside it. Without upload the fake window layer makes no texture,
// so its own copy of the 94 MB picture is left out and the page's part remains.
void CaptureFrames(benchmark::State& st, int turns, bool upload) {
  static const bool started = [] {
    app::startup::StartUp();
    return true;
  }();
  (void)started;
  // Synchronous jobs: the view job packs inline in the frame before the timed one, which
  // applies it (the hand-over and the first bands of the upload).
  auto a = app::NewApp(SampleMachine(mkref::Size::Small), "", "light", "teach", app::Jobs::Mode::Synchronous);
  app::headlessFrames d(*a, 1600, 1000, [] { ui::setupFonts(app::AllTexts()); });
  a->LoadModel(0);
  d.Settle();
  if (!upload) d.Window().maxTexturePixels = 0;
  auto* page = dynamic_cast<app::align::AlignFlowPanel*>(a->ActivePanel());
  auto* dp = app::defect::defectPanelOf(a.get());
  if (!page || !dp || !a->Scene) {
    st.SkipWithError("no alignment-box page");
    return;
  }
  page->view = app::align::flowRaw;
  const core::GrayImage pic = TestImage(5860, 4020);
  const std::shared_ptr<const core::GrayImage> caps[2] = {std::make_shared<core::GrayImage>(pic),
                                                           std::make_shared<core::GrayImage>(pic)};
  int i = 0;
  for (auto _ : st) {
    st.PauseTiming();
    dp->alignData.raw = caps[i++ % turns];
    d.Frame();
    st.ResumeTiming();
    d.Frame();
  }
  if (page->shownRaw != dp->alignData.raw || a->Viewer->ImageSize().first != 5860)
    st.SkipWithError("the capture is not in the viewer");
  st.counters["goal_ms"] = kGoalMs;
}

static Registrar r([] {
  AddFigure("roi-capture-frame/5860x4020", [](benchmark::State& st) { CaptureFrames(st, 2, true); });
  AddFigure("roi-capture-no-upload/5860x4020", [](benchmark::State& st) { CaptureFrames(st, 2, false); });
  AddFigure("roi-same-frame/5860x4020", [](benchmark::State& st) { CaptureFrames(st, 1, true); });
});

}  // namespace
}  // namespace quev::bench
#endif
