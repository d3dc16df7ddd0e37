// The alignment bench steps of the teach self-test in the headless frame driver on the demo
// board: their walk time against the sum of the "align" and "align-view" jobs they recorded
// (goal at most 1.2), and the UI-thread time of each step's check (goal: none above 20 ms).
#if defined(QUEV_BENCH_HAS_app) && defined(QUEV_BENCH_HAS_app_startup)
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"
#include "app/startup/startup.hpp"
#include "common/temp_dir.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"

namespace quev::bench {
namespace {

using Clock = std::chrono::steady_clock;

// From "align-dark-zh" to "align-design-reset" in the catalogue.
const std::set<std::string> kBenchSteps = {
    "align-dark-zh",      "interact-align-roi", "align-template-image", "align-overlay",      "align-slight",
    "align-aligned",      "align-aligned-zoom", "align-aligned-reset",  "align-border",       "align-border-reset",
    "align-offset",       "align-lift",         "align-reset",          "align-design",       "align-casual",
    "align-casual-image", "align-design-reset"};

struct benchFigures {
  double seconds = 0;
  double jobSeconds = 0;
  std::map<std::string, double> checkMs;
};

double alignJobSeconds(const app::App& a) {
  double s = 0;
  for (const char* key : {"align", "align-view"})
    if (auto it = a.timings.find(key); it != a.timings.end())
      for (double ms : it->second) s += ms / 1000;
  return s;
}

benchFigures BenchSteps() {
  static const bool started = [] {
    app::startup::StartUp();
    return true;
  }();
  (void)started;
  common::TempDir out("quev-bench-steps");
  auto a = app::NewApp(SampleMachine(mkref::Size::Demo), "", "light", "teach");
  app::headlessFrames d(*a, 1600, 1000);
  d.Window().title = app::WindowTitle(a->profile);
  d.Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 0)};
  a->LoadModel(0);
  a->selftest = app::NewSelftest(*a, out.path().string());
  app::Selftest& st = *a->selftest;
  std::ostringstream sink;
  st.stdOut = &sink;
  // The start before the bench steps, then they alone; no screenshots.
  std::erase_if(st.steps, [](const app::selftestStep& s) {
    return !kBenchSteps.contains(s.name) && s.name != "load" && s.name != "teach-legacy" && s.name != "teach-start";
  });
  benchFigures f;
  Clock::time_point t0{};
  double jobsBefore = 0;
  for (app::selftestStep& s : st.steps) {
    s.shot.clear();
    if (s.name == "align-dark-zh") {
      s.enter = [e = s.enter, &t0, &jobsBefore, &a](app::App& app) {
        t0 = Clock::now();
        jobsBefore = alignJobSeconds(*a);
        if (e) e(app);
      };
    }
    if (!s.check) continue;
    s.check = [c = s.check, name = s.name, &f](app::Selftest& t) {
      const auto c0 = Clock::now();
      app::checkResult r = c(t);
      f.checkMs[name] = std::chrono::duration<double, std::milli>(Clock::now() - c0).count();
      return r;
    };
  }
  while (!st.finished) {
    d.Frame();
    st.AfterRender();
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  f.jobSeconds = alignJobSeconds(*a) - jobsBefore;
  return f;
}

static Registrar r([] {
  AddFigure("selftest-bench/2048x1536", [](benchmark::State& st) {
    benchFigures f;
    for (auto _ : st) f = BenchSteps();
    st.counters["stepsOverJobs"] = f.jobSeconds > 0 ? f.seconds / f.jobSeconds : 0;
    st.counters["stepsSeconds"] = f.seconds;
    st.counters["jobSeconds"] = f.jobSeconds;
    double worst = 0;
    for (const auto& [name, ms] : f.checkMs) {
      st.counters["checkMs:" + name] = ms;
      worst = std::max(worst, ms);
    }
    st.counters["worstCheckMs"] = worst;
  });
});

}  // namespace
}  // namespace quev::bench
#endif
