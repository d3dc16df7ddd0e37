// The golden board, user-mask and focus steps of the self-test in the headless frame driver on
// the demo model: their walk time against the sum of their "golden" and "defect" jobs (goal at
// most 1.2), and the padding check, which erodes the mask on the UI thread, against the erosion
// alone (goal at most 1.1), with the slowest UI-thread check in milliseconds beside it.
#if defined(QUEV_BENCH_HAS_app) && defined(QUEV_BENCH_HAS_app_startup) && defined(QUEV_BENCH_HAS_app_selftest)
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/golden/golden_board.hpp"
#include "app/selftest.hpp"
#include "common/temp_dir.hpp"
#include "golden/derived.hpp"
#include "pair.hpp"
#include "teach_walk.hpp"

namespace quev::bench {
namespace {

constexpr std::string_view kFirst = "golden-attach";
constexpr std::string_view kLast = "defect-focus-reset";

double jobSeconds(const app::App& a) {
  double s = 0;
  for (const auto& [key, ms] : a.timings)
    if (key == "golden" || key == "defect")
      for (double m : ms) s += m / 1000;
  return s;
}

// The teach application on the demo model walking "load", the park, the flow steps and then
// the steps of the golden board, the user mask and the focus.
struct goldenWalk {
  common::TempDir out{"quev-bench-golden"};
  std::unique_ptr<app::App> a;
  std::unique_ptr<app::headlessFrames> d;
  std::ostringstream sink;

  goldenWalk() {
    headlessTeach t = NewHeadlessTeach();
    a = std::move(t.a);
    d = std::move(t.d);
    a->LoadModel(0);
    a->selftest = app::NewSelftest(*a, out.path().string());
    app::Selftest& st = *a->selftest;
    bool keep = false;
    std::erase_if(st.steps, [&](const app::selftestStep& s) {
      if (s.name == "flow-attach") keep = true;
      const bool drop = !keep && s.name != "load" && s.name != "teach-legacy";
      if (s.name == kLast) keep = false;
      return drop;
    });
    st.stdOut = &sink;
  }
  app::Selftest& st() { return *a->selftest; }
  // Runs frames until the step is next (its first frame not yet run) or the walk ended.
  void runTo(std::string_view name) {
    while (!st().finished && !(st().idx < st().steps.size() && st().steps[st().idx].name == name && st().frames == 0)) {
      d->Frame();
      st().AfterRender();
    }
  }
  void runOut() {
    while (!st().finished) {
      d->Frame();
      st().AfterRender();
    }
  }
  const app::selftestStep* step(std::string_view name) {
    for (const app::selftestStep& s : st().steps)
      if (s.name == name) return &s;
    return nullptr;
  }
};

double msOf(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

static Registrar r([] {
  AddFigure("selftest-golden/2048x1536", [](benchmark::State& state) {
    double ratio = 0, seconds = 0;
    for (auto _ : state) {
      goldenWalk w;
      w.runTo(kFirst);
      const double jobsBefore = jobSeconds(*w.a);
      const auto t0 = std::chrono::steady_clock::now();
      w.runOut();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double jobs = jobSeconds(*w.a) - jobsBefore;
      ratio = jobs > 0 ? seconds / jobs : 0;
    }
    state.counters["walkOverJobs"] = ratio;
    state.counters["walkSeconds"] = seconds;
  });
  AddFigure("golden-padding-check/2048x1536", [](benchmark::State& state) {
    goldenWalk w;
    // The three checks that compute on the UI thread, timed where the walk runs them.
    std::map<std::string, double, std::less<>> checkMs;
    for (app::selftestStep& s : w.st().steps) {
      if (s.name != "golden-range" && s.name != "golden-padding" && s.name != "golden-inspect") continue;
      s.check = [c = s.check, name = s.name, &checkMs](app::Selftest& st) {
        app::checkResult r;
        checkMs[name] = msOf([&] { r = c(st); });
        return r;
      };
    }
    w.runTo("golden-padding-zero");
    // The padding check is read-only: again and again on the state it met, against the erosion.
    const app::selftestStep* padding = w.step("golden-padding");
    const quev::golden::MaskPtr metal = app::golden::goldenBoardOf(w.a.get())->Metal();
    double checkSum = 0, erodeSum = 0;
    for (auto _ : state) {
      checkSum += msOf([&] { benchmark::DoNotOptimize(padding->check(w.st())); });
      erodeSum += msOf([&] { benchmark::DoNotOptimize(quev::golden::InspectMetal(metal.get(), 6)); });
    }
    w.runTo("golden-e2e-good");
    double slowest = 0;
    for (const auto& [name, ms] : checkMs) slowest = std::max(slowest, ms);
    state.counters["checkOverErode"] = erodeSum > 0 ? checkSum / erodeSum : 0;
    state.counters["rangeCheckMs"] = checkMs["golden-range"];
    state.counters["paddingCheckMs"] = checkMs["golden-padding"];
    state.counters["inspectCheckMs"] = checkMs["golden-inspect"];
    state.counters["slowestOverFrame"] = slowest / 20.0;
  });
});

}  // namespace
}  // namespace quev::bench
#endif
