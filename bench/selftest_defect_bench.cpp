// The self-test's defect-page steps in the headless frame driver on the demo model against the
// jobs they start (goal at most 1.2), and srRmsDelta against the fresh light scene it builds
// (goal at most 1.15).
#if defined(QUEV_BENCH_HAS_app) && defined(QUEV_BENCH_HAS_app_startup) && defined(QUEV_BENCH_HAS_app_selftest)
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"
#include "app/selftest/defect_values.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "common/temp_dir.hpp"
#include "core/light.hpp"
#include "model/model.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"
#include "ui/fonts.hpp"

namespace quev::bench {
namespace {

const std::set<std::string> kTeach = {
    "defect-params-dialog", "inspect-good",    "inspect-overkill",  "inspect-size",      "inspect-miss",
    "inspect-relearn",      "palette-caps",    "palette-focus",     "palette-focus-off", "defaults-detected",
    "edge-margin-off",      "edge-margin-on"};
const std::set<std::string> kStudio = {
    "defect-color-red", "defect-color-green", "defect-color-blue", "palette-caps",      "palette-focus",
    "palette-focus-off", "select-setup",      "select-pick",       "select-ctrl",       "select-rect",
    "select-edit",       "select-caps",       "product-variation", "product-off",       "product-on"};

struct stepFigures {
  double seconds = 0;
  double jobSeconds = 0;
};

// The steps after "load" (and "teach-legacy", which frees the page of the alignment gate): their
// time from the first one's start, and the time of their jobs with the given keys.
stepFigures DefectSteps(const std::string& profile, const std::set<std::string>& names,
                        const std::set<std::string>& jobs) {
  static const bool started = [] {
    app::startup::StartUp();
    return true;
  }();
  (void)started;
  common::TempDir out("quev-bench-defect-steps");
  auto a = app::NewApp(SampleMachine(mkref::Size::Demo), "", "light", profile);
  app::headlessFrames d(*a, 1600, 1000, [] { ui::setupFonts(app::AllTexts()); });
  d.Window().title = app::WindowTitle(a->profile);
  d.Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 0)};
  a->LoadModel(0);
  a->selftest = app::NewSelftest(*a, out.path().string());
  app::Selftest& st = *a->selftest;
  std::erase_if(st.steps, [&](const app::selftestStep& s) {
    return !names.contains(s.name) && s.name != "load" && s.name != "teach-legacy";
  });
  std::ostringstream sink;
  st.stdOut = &sink;
  const auto ours = [&](const app::selftestStep& s) { return names.contains(s.name); };
  while (!st.finished && !(st.idx < st.steps.size() && ours(st.steps[st.idx]))) {
    d.Frame();
    st.AfterRender();
  }
  a->timings.clear();
  const auto t0 = std::chrono::steady_clock::now();
  while (!st.finished) {
    d.Frame();
    st.AfterRender();
  }
  stepFigures f;
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (const auto& [key, ms] : a->timings)
    if (jobs.contains(key))
      for (double m : ms) f.jobSeconds += m / 1000;
  return f;
}

void StepsRow(const std::string& row, const std::string& profile, const std::set<std::string>& names,
              const std::set<std::string>& jobs) {
  AddFigure(row, [=](benchmark::State& st) {
    stepFigures f;
    for (auto _ : st) f = DefectSteps(profile, names, jobs);
    st.counters["stepsOverJobs"] = f.jobSeconds > 0 ? f.seconds / f.jobSeconds : 0;
    st.counters["stepsSeconds"] = f.seconds;
    st.counters["jobSeconds"] = f.jobSeconds;
  });
}

const model::Scene& DemoScene() {
  static const auto scene = [] {
    const config::Config& cfg = SampleMachine(mkref::Size::Demo);
    const auto models = model::ScanMachine(cfg, cfg.Machines.at(config::ActiveIndex(cfg)));
    auto s = model::LoadScene(models.at(0));
    if (!s) std::abort();
    return *s;
  }();
  return *scene;
}

static Registrar r([] {
  AddPair(
      "srRmsDelta/2048x1536",
      [](benchmark::State& st) {
        const model::Scene& s = DemoScene();
        for (auto _ : st) benchmark::DoNotOptimize(app::selftest::srRmsDelta(s));
      },
      [](benchmark::State& st) {
        const model::Scene& s = DemoScene();
        for (auto _ : st) benchmark::DoNotOptimize(core::NewLightScene(s.Median, s.Material));
      });
  StepsRow("selftest-defect-teach/2048x1536", "teach", kTeach, {"defect"});
  StepsRow("selftest-defect-studio/2048x1536", "studio", kStudio, {"defect", "product", "light-measure"});
});

}  // namespace
}  // namespace quev::bench
#endif
