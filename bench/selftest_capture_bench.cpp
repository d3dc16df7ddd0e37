// The self-test's capture, background, tile, manual and studio steps on the demo model, headless
// with the camera program of this build: the in-process render against the engine's render alone
// (goal at most 1.05), the 21 teach steps against their "snap", "defect" and "load-image" jobs and
// the 4 studio steps against their "studio-save" jobs and scenario write (goals at most 1.2), and
// the camera program's share of a "snap" job.
#if defined(QUEV_BENCH_HAS_app_selftest) && defined(QUEV_BENCH_HAS_app_startup) && defined(QUEV_BENCH_CAMERA)
#include <stdlib.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "access/login.hpp"
#include "app/app.hpp"
#include "app/defect/session_files.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"
#include "app/selftest/page_prelude.hpp"
#include "app/selftest/simulate.hpp"
#include "app/startup/startup.hpp"
#include "app/studio/scenario.hpp"
#include "app/text.hpp"
#include "common/temp_dir.hpp"
#include "core/defect_pair.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"
#include "snap/capture.hpp"
#include "ui/fonts.hpp"

namespace quev::bench {
namespace {

using clock = std::chrono::steady_clock;

double secondsSince(clock::time_point t0) { return std::chrono::duration<double>(clock::now() - t0).count(); }

// A headless program of the profile on the demo model, its model loaded and shown.
struct headless {
  std::unique_ptr<app::App> a;
  std::unique_ptr<app::headlessFrames> d;
  common::TempDir out{"quev-bench-steps"};

  explicit headless(const std::string& profile) {
    static const bool started = [] {
      app::startup::StartUp();
      ::setenv(app::defect::kCameraExeEnv, QUEV_BENCH_CAMERA, 1);
      return true;
    }();
    (void)started;
    a = app::NewApp(SampleMachine(mkref::Size::Demo), "", "light", profile);
    d = std::make_unique<app::headlessFrames>(*a, 1600, 1000, [] { ui::setupFonts(app::AllTexts()); });
    d->Window().title = app::WindowTitle(profile);
    d->Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 0)};
    a->LoadModel(0);
  }
  // The catalogue's steps with these names; the walk's seconds.
  double walk(const std::set<std::string>& names) {
    a->selftest = app::NewSelftest(*a, out.path().string());
    app::Selftest& st = *a->selftest;
    std::erase_if(st.steps, [&](const app::selftestStep& s) { return !names.contains(s.name); });
    std::ostringstream sink;
    st.stdOut = &sink;
    st.errOut = &sink;
    const clock::time_point t0 = clock::now();
    while (!st.finished) {
      d->Frame();
      st.AfterRender();
    }
    return secondsSince(t0);
  }
  double jobSeconds(std::initializer_list<const char*> keys) const {
    double s = 0;
    for (const char* k : keys)
      if (auto it = a->timings.find(k); it != a->timings.end())
        for (double ms : it->second) s += ms / 1000;
    return s;
  }
};

const std::set<std::string> kTeachSteps = {
    "snap-camera",    "snap-stale",     "snap-resnap",     "snap-channel",        "snap-load",
    "snap-off",       "bg-global-learn", "bg-global-blobs", "bg-local-learn",     "bg-local-dots",
    "tile-setup",     "tile-abs",       "tile-pct",        "tile-union",          "tile-size",
    "tile-reset",     "manual-on",      "manual-inspect",  "manual-load",         "manual-load-inspect",
    "manual-restore"};

static Registrar r([] {
  AddFigure("simulate/2048x1536", [](benchmark::State& st) {
    headless h("teach");
    h.walk({"load", "teach-legacy", "snap-camera", "snap-off"});
    const app::defect::DefectPanel& p = *app::selftest::defectPage(*h.a);
    const std::vector<core::SceneStroke> scene = p.sceneStrokes();
    const std::vector<core::DefectStroke> strokes = p.gvStrokes();
    double sim = 0, render = 0;
    bool simFirst = true;
    for (auto _ : st) {
      // Each goes first every other time, so that neither pays the other's cache misses.
      for (int k = 0; k < 2; ++k) {
        const clock::time_point t0 = clock::now();
        if (simFirst == (k == 0)) {
          benchmark::DoNotOptimize(app::selftest::simulate(*h.a, p, 0));
          sim += secondsSince(t0);
        } else {
          benchmark::DoNotOptimize(
              core::RenderDefectPairWarped(h.a->Scene->Light, h.a->Light, 0, scene, strokes, p.noise, p.warp));
          render += secondsSince(t0);
        }
      }
      simFirst = !simFirst;
    }
    st.counters["overRender"] = render > 0 ? sim / render : 0;
  });
  AddFigure("selftest-capture/2048x1536", [](benchmark::State& st) {
    double ratio = 0, cameraShare = 0;
    for (auto _ : st) {
      headless h("teach");
      h.walk({"load", "teach-legacy"});
      h.a->timings.clear();
      const double walked = h.walk(kTeachSteps);
      const double jobs = h.jobSeconds({"snap", "defect", "load-image"});
      ratio = jobs > 0 ? walked / jobs : 0;
      // One camera run on the page's description, beside the mean "snap" job.
      const app::defect::DefectPanel& p = *app::selftest::defectPage(*h.a);
      common::TempDir dir("quev-bench-camera", h.out.path());
      const std::string in = (dir.path() / snap::kMetaFile).string();
      if (!snap::WriteMeta(in, p.snapMeta())) continue;
      const clock::time_point t0 = clock::now();
      if (!app::defect::runCamera(QUEV_BENCH_CAMERA, in, dir.path().string(), {0}, true)) continue;
      const double camera = secondsSince(t0);
      const auto& snaps = h.a->timings["snap"];
      const double snapMean = snaps.empty() ? 0 : h.jobSeconds({"snap"}) / static_cast<double>(snaps.size());
      cameraShare = snapMean > 0 ? camera / snapMean : 0;
    }
    st.counters["walkOverJobs"] = ratio;
    st.counters["cameraShareOfSnap"] = cameraShare;
  });
  AddFigure("selftest-studio-out/2048x1536", [](benchmark::State& st) {
    double ratio = 0, others = 0, walkS = 0, jobsS = 0;
    for (auto _ : st) {
      headless h("studio");
      h.walk({"load"});
      h.a->timings.clear();
      const double walked = h.walk({"studio-save", "studio-warp", "studio-warp-reset", "studio-scenario"});
      // The scenario write happens on the UI thread: timed once more on the same page.
      app::defect::DefectPanel& p = *app::selftest::defectPage(*h.a);
      const clock::time_point t0 = clock::now();
      (void)app::studio::saveScenario(p, (h.out.path() / "again.xml").string());
      const double write = secondsSince(t0);
      const double jobs = h.jobSeconds({"studio-save"}) + write;
      ratio = jobs > 0 ? walked / jobs : 0;
      walkS = walked;
      jobsS = jobs;
      // The page's own renders, which the steps start beside the saves.
      others = 0;
      for (const auto& [key, ms] : h.a->timings)
        if (key != "studio-save")
          for (double m : ms) others += m / 1000;
    }
    st.counters["walkOverJobs"] = ratio;
    st.counters["walkS"] = walkS;
    st.counters["saveAndWriteS"] = jobsS;
    st.counters["otherJobsS"] = others;
  });
});

}  // namespace
}  // namespace quev::bench
#endif
