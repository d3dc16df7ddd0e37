// The self-test's "live" check against the render and inspection it is made of, and the
// "update-check" step's settle against the update client's own check and download from the same
// loopback service.
#if defined(QUEV_BENCH_HAS_app_selftest) && defined(QUEV_BENCH_HAS_app_startup)
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/inspect_bridge.hpp"
#include "app/frame_driver.hpp"
#include "app/golden/golden_queries.hpp"
#include "app/selftest.hpp"
#include "app/selftest/live_steps.hpp"
#include "app/selftest/update_steps.hpp"
#include "app/startup/startup.hpp"
#include "camera/render.hpp"
#include "common/temp_dir.hpp"
#include "core/defect_pair.hpp"
#include "inspect/inspect.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"
#include "updater/client.hpp"

namespace quev::bench {
namespace {

namespace fs = std::filesystem;

// A teach application on the demo model whose defect page holds what following a studio
// leaves: the published description, the received test image and the page's report.
struct linkedPage {
  std::unique_ptr<app::App> a;
  std::unique_ptr<app::headlessFrames> frames;
  std::unique_ptr<app::Selftest> st;
  app::selftestStep step;
  snap::CoreRecipe cr;
};

linkedPage& LinkedPage() {
  static linkedPage p = [] {
    app::startup::StartUp();
    linkedPage l;
    l.a = app::NewApp(SampleMachine(mkref::Size::Demo), "", "light", "teach", app::Jobs::Mode::Synchronous);
    l.frames = std::make_unique<app::headlessFrames>(*l.a);
    l.a->LoadModel(0);
    l.frames->Settle();
    l.a->golden.reset();
    auto* dp = app::defect::defectPanelOf(l.a.get());
    const auto& scene = l.a->Scene;
    const snap::Meta meta = camera::NewMeta(scene.get(), camera::DefaultRecipe(scene.get(), 10, 7));
    l.cr = meta.Recipe.Core();
    dp->snapSrc.on = dp->snapSrc.live = true;
    dp->snapSrc.liveRev = 1;
    dp->snapSrc.meta = meta;
    dp->liveSt.peer.App = std::string(app::kStudioHello);
    core::DefectPair pair =
        core::RenderDefectPairWarped(scene->Light, l.cr.Light, 0, l.cr.Scene, l.cr.Defects, l.cr.Noise, l.cr.Warp);
    dp->channel = 0;
    dp->inspectParams.fill(dp->freshParams());
    const auto reg = app::golden::inspectRegionsFor(l.a.get(), scene);
    dp->lastReport = std::make_shared<const inspect::Report>(
        inspect::Inspect(app::defect::inspectImage(pair.Test), app::defect::inspectRegions(reg), dp->inspectParams[0])
            .value());
    dp->test = std::make_shared<const core::GrayImage>(std::move(pair.Test));
    l.st = app::NewSelftest(*l.a, ".", {});
    l.step = app::selftest::liveSelftestStep(*l.st);
    return l;
  }();
  return p;
}

// The update-check step alone: its enter, the jobs until they end, and its check.
void UpdateSettle(app::App& a, app::Selftest& st, const app::selftestStep& step) {
  step.enter(a);
  while (a.Jobs.AnyBusy()) {
    a.Jobs.Poll();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  const app::checkResult r = step.check(st);
  if (!r.err.empty()) std::abort();
}

Registrar rows([] {
  AddPair(
      "live-check/2048x1536",
      [](benchmark::State& s) {
        linkedPage& p = LinkedPage();
        for (auto _ : s) {
          const app::checkResult r = p.step.check(*p.st);
          if (!r.err.empty()) s.SkipWithError(r.err.c_str());
          benchmark::DoNotOptimize(r);
        }
      },
      [](benchmark::State& s) {
        linkedPage& p = LinkedPage();
        const auto& scene = p.a->Scene;
        auto* dp = app::defect::defectPanelOf(p.a.get());
        const auto reg = app::golden::inspectRegionsFor(p.a.get(), scene);
        for (auto _ : s) {
          core::DefectPair pair = core::RenderDefectPairWarped(scene->Light, p.cr.Light, 0, p.cr.Scene, p.cr.Defects,
                                                               p.cr.Noise, p.cr.Warp);
          benchmark::DoNotOptimize(inspect::Inspect(app::defect::inspectImage(pair.Test),
                                                    app::defect::inspectRegions(reg), dp->inspectParams[0]));
        }
      });
  AddPair(
      "update-selftest/98304",
      [](benchmark::State& s) {
        common::TempDir out("quev-bench-update");
        auto a = app::NewApp(std::nullopt, "", "light", "teach");
        auto st = app::NewSelftest(*a, out.path().string(), {});
        const app::selftestStep step = app::selftest::updateStepFor(*st, version::Record{"0.1.16", "116"});
        for (auto _ : s) {
          UpdateSettle(*a, *st, step);
          fs::remove_all(out.path() / "updates");  // the next one downloads again
        }
      },
      [](benchmark::State& s) {
        common::TempDir out("quev-bench-update");
        auto a = app::NewApp(std::nullopt, "", "light", "teach");
        // The same service and client the step makes, once; then the client's own calls.
        auto run = app::selftest::updateSelftestInstall(*a, version::Record{"0.1.16", "116"},
                                                        (out.path() / "updates").string());
        if (run.err) std::abort();
        const updater::Config cfg = a->update.cfg;
        const fs::path dst = out.path() / "updates" / std::string(app::selftest::kSelftestFile);
        for (auto _ : s) {
          auto c = updater::New(cfg);
          auto u = c->Check(common::Context::WithTimeout(std::chrono::seconds(90)), 116);
          if (!u || !c->Download(common::Context::WithTimeout(std::chrono::seconds(90)), *u, dst)) std::abort();
          fs::remove_all(out.path() / "updates");
        }
      });
});

}  // namespace
}  // namespace quev::bench
#endif
