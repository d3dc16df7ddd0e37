// The defect page's inspection run on a full-size board beside the same engine calls made one
// after the other, an unchanged rerun beside inspecting and packing alone, and the longest
// UI-thread frame while a run is under way.
#if defined(QUEV_BENCH_HAS_app_defect) && defined(QUEV_BENCH_HAS_app_startup)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/inspect_bridge.hpp"
#include "app/frame_driver.hpp"
#include "app/startup/startup.hpp"
#include "core/capture_align.hpp"
#include "core/defect_pair.hpp"
#include "core/material.hpp"
#include "core/product.hpp"
#include "core/templates.hpp"
#include "inspect/inspect.hpp"
#include "pair.hpp"
#include "refgen.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::bench {
namespace {

constexpr int64_t kW = 5860, kH = 4020;
constexpr double kFrameGoalMs = 20;

std::shared_ptr<const model::Scene> Board() {
  static const auto scene = [] {
    mkref::Board b = mkref::MakeBoard(kW, kH, 3);
    auto map = core::BuildMaterialMap(b.Metal, b.SR, b.Open, core::kDefaultLayerThreshold);
    auto light = core::NewLightScene(b.Median, *map);
    auto s = std::make_shared<model::Scene>();
    s->Product = core::DefaultProductOptions();
    core::ApplyProductVariation(*light, s->Product);
    s->W = kW;
    s->H = kH;
    s->Median = std::move(b.Median);
    s->Material = std::move(*map);
    s->Light = std::move(*light);
    s->MachineRois = std::move(b.Boxes);
    return std::shared_ptr<const model::Scene>(std::move(s));
  }();
  return scene;
}

// The teach application with the model loaded, its boxes armed, no golden board, and its
// defect page shown (which requests the first run).
struct Station {
  std::unique_ptr<app::App> a;
  app::defect::DefectPanel* page = nullptr;

  Station() {
    static const bool started = [] {
      app::startup::StartUp();
      return true;
    }();
    (void)started;
    a = app::NewApp(std::nullopt, "", "light", "teach");
    a->golden.reset();
    a->Scene = Board();
    a->align->modelLoaded(a->Scene);
    for (app::Panel* p : a->allPanels) p->ModelLoaded();
    a->align->Arm();
    page = app::defect::defectPanelOf(a.get());
  }
  // Drops every cache, so the next run renders, builds, aligns and learns.
  void Forget() {
    page->alignData = {};
    page->golden.reset();
    page->test.reset();
    page->learned = {};
    ++page->renderRev;
  }
  void Wait() {
    while (a->Jobs.Busy("defect")) {
      a->Jobs.Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
};

// The run's engine calls on the same inputs, one after the other.
struct Direct {
  core::LightSetting light;
  std::vector<core::DefectStroke> strokes;
  core::SensorNoise noise;
  core::WarpParams warp;
  app::AlignSnapshot snap;
  inspect::Params params;
  double k = 0;

  explicit Direct(const Station& s)
      : light(s.a->Light.Clone()), strokes(s.page->gvStrokes()), noise(s.page->noise), warp(s.page->warp),
        snap(s.a->align->Snapshot()), params(s.page->inspectParams[0]), k(s.page->learnK) {}

  void Run() const {
    const model::Scene& m = *Board();
    auto pair = core::RenderDefectPairWarped(m.Light, light, 0, {}, strokes, noise, warp);
    auto design = core::RenderChannel(m.Light, light, 0);
    auto tpl = core::DesignTemplate(m.Material, design, snap.Scale);
    auto ca = core::AlignCapture(tpl->Image, pair.Test, snap.Rois, snap.Scale, snap.Config);
    auto good = core::RenderGoodSample(m.Light, light, 0, core::GoodSampleNoise(noise));
    const auto reg = app::defect::inspectRegions(m.W, m.H, m.Material);
    auto learned = inspect::Learn(app::defect::inspectImage(good), reg, params, k);
    auto skipped = reg;
    skipped.Skip = *ca->NoData;
    auto rep = inspect::Inspect(app::defect::inspectImage(*ca->Image), skipped, *learned);
    benchmark::DoNotOptimize(rep);
    ui::PutRGBA(ui::PackGray(*ca->Image));
  }
};

Registrar reg([] {
  AddPair(
      "defect-run",
      [](benchmark::State& st) {
        Station s;
        for (auto _ : st) {
          s.Forget();
          s.page->requestRun();
          s.Wait();
        }
        if (!s.page->lastReport) st.SkipWithError("the run did not inspect");
      },
      [](benchmark::State& st) {
        Station s;
        const Direct d(s);
        for (auto _ : st) d.Run();
      });

  AddPair(
      "defect-rerun",
      [](benchmark::State& st) {
        Station s;
        s.page->requestRun();
        s.Wait();
        for (auto _ : st) {
          s.page->requestRun();
          s.Wait();
        }
      },
      [](benchmark::State& st) {
        Station s;
        s.page->requestRun();
        s.Wait();
        const auto reg = s.page->testRegions(s.a->Scene);
        const auto test = s.page->test;
        const inspect::Params params = s.page->inspectParams[0];
        for (auto _ : st) {
          auto rep = inspect::Inspect(app::defect::inspectImage(*test), app::defect::inspectRegions(reg), params);
          benchmark::DoNotOptimize(rep);
          ui::PutRGBA(ui::PackGray(*test));
        }
      });

  // One iteration is a whole uncached run driven by frames; the figure that matters is the
  // longest frame, printed beside its goal.
  AddFigure("defect-run-frame", [](benchmark::State& st) {
    Station s;
    app::headlessFrames d(*s.a, 1600, 1000);
    s.a->ShowPage("defect");
    d.Settle();
    double longest = 0, request = 0;
    using clock = std::chrono::steady_clock;
    const auto since = [](clock::time_point t) {
      return std::chrono::duration<double, std::milli>(clock::now() - t).count();
    };
    for (auto _ : st) {
      s.Forget();
      bool first = true;
      do {
        const auto t0 = clock::now();
        if (first) {
          s.page->requestRun();
          request = std::max(request, since(t0));
        }
        first = false;
        d.Frame();
        longest = std::max(longest, since(t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } while (s.a->Jobs.Busy("defect") || s.a->Jobs.Busy("defect-view"));
    }
    // The viewer's own upload of a picture of this size, which the apply step ends with.
    double upload = 0;
    for (int i = 0; i < 3; ++i) {
      ui::RGBABuffer px = ui::GetRGBA(size_t(kW) * kH * 4);
      const auto t0 = clock::now();
      s.a->Viewer->SetImage(static_cast<int>(kW), static_cast<int>(kH), std::move(px));
      upload = std::max(upload, since(t0));
    }
    st.counters["longest_frame_ms"] = longest;
    std::printf("defect-run-frame: longest UI-thread frame %.2f ms (goal at most %.0f ms); request %.2f ms, "
                "the viewer's picture upload alone %.2f ms\n",
                longest, kFrameGoalMs, request, upload);
  });
});

}  // namespace
}  // namespace quev::bench
#endif
