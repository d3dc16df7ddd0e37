// The self-test walk of the teach program in the headless frame driver on the demo model: the
// walk's time against the sum of the job durations it recorded (goal at most 1.25), and the
// worst step's 95th-percentile frame time without a rasteriser (goal at most 3 ms).
#if defined(QUEV_BENCH_HAS_app) && defined(QUEV_BENCH_HAS_app_startup)
#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/selftest.hpp"
#include "common/temp_dir.hpp"
#include "pair.hpp"
#include "teach_walk.hpp"

namespace quev::bench {
namespace {

struct walkFigures {
  double seconds = 0;
  double jobSeconds = 0;
  double worstP95Ms = 0;
};

walkFigures HeadlessWalk() {
  common::TempDir out("quev-bench-walk");
  headlessTeach t = NewHeadlessTeach();
  app::App* a = t.a.get();
  app::headlessFrames& d = *t.d;
  const auto t0 = std::chrono::steady_clock::now();
  a->LoadModel(0);
  a->selftest = app::NewSelftest(*a, out.path().string());
  app::Selftest& st = *a->selftest;
  st.adminPassword = kWalkPassword;
  std::ostringstream sink;
  st.stdOut = &sink;
  while (!st.finished) {
    d.Frame();
    st.AfterRender();
  }
  walkFigures f;
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (const auto& [key, ms] : a->timings)
    for (double m : ms) f.jobSeconds += m / 1000;
  for (const auto& [name, r] : st.results.items()) f.worstP95Ms = std::max(f.worstP95Ms, r["frameP95Ms"].get<double>());
  return f;
}

static Registrar r([] {
  AddFigure("selftest-walk/teach-2048x1536", [](benchmark::State& st) {
    walkFigures f;
    for (auto _ : st) f = HeadlessWalk();
    st.counters["walkOverJobs"] = f.jobSeconds > 0 ? f.seconds / f.jobSeconds : 0;
  });
  AddFigure("selftest-frame/teach-2048x1536", [](benchmark::State& st) {
    walkFigures f;
    for (auto _ : st) f = HeadlessWalk();
    st.counters["worstFrameP95Ms"] = f.worstP95Ms;
  });
});

}  // namespace
}  // namespace quev::bench
#endif
