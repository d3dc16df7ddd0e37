// The camera program's stages on the demo board: rendering, sensor noise, PNG encoding, hashing,
// and a whole render and save of all channels with their good samples.
#ifdef QUEV_BENCH_HAS_camera

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "camera/render.hpp"
#include "camera/save.hpp"
#include "common/png.hpp"
#include "core/defect_pair.hpp"
#include "core/material.hpp"
#include "core/noise.hpp"
#include "core/warp.hpp"
#include "pair.hpp"
#include "refgen.hpp"
#include "snap/image.hpp"

namespace quev::bench {
namespace {

struct Demo {
  std::shared_ptr<model::Scene> scene;
  snap::Recipe recipe;  // the built-in scenario with sensor noise on
  snap::CoreRecipe core;
  core::GrayImage test;  // red test image, warped, before noise
};

const Demo& GetDemo() {
  static const Demo d = [] {
    Demo d;
    mkref::Board b = mkref::MakeBoard(mkref::kDemoWidth, mkref::kDemoHeight, 1);
    auto s = std::make_shared<model::Scene>();
    s->Info.ID = "FM1/PCB-A";
    s->W = b.Median.Width;
    s->H = b.Median.Height;
    s->Median = b.Median;
    s->Material = core::BuildMaterialMap(b.Metal, b.SR, b.Open, 128).value();
    s->Product = core::DefaultProductOptions();
    s->Light = camera::BuildLightScene(s.get(), s->Product).value();
    d.scene = s;
    snap::CoreRecipe c = camera::DefaultRecipe(s.get(), 10, 7).Core();
    c.Noise = core::SensorNoise{2, 0.5, 1};
    d.recipe = snap::NewRecipe(c.Product, c.Light, c.Noise, c.Defects, c.Scene).WithWarp(c.Warp);
    d.core = d.recipe.Core();
    core::SensorNoise quiet{0, 0, 1};
    d.test = core::RenderDefectPairWarped(s->Light, d.core.Light, 0, d.core.Scene, d.core.Defects, quiet, d.core.Warp).Test;
    return d;
  }();
  return d;
}

int64_t Pixels() { return mkref::kDemoWidth * mkref::kDemoHeight; }

void Row(const char* name, int64_t pixels_per_run, void (*body)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, [pixels_per_run, body](benchmark::State& st) {
    body(st);
    st.counters["MPix/s"] = benchmark::Counter(static_cast<double>(pixels_per_run) / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
}

Registrar reg([] {
  Row("camera-render/2048x1536", Pixels(), [](benchmark::State& st) {
    const Demo& d = GetDemo();
    core::SensorNoise quiet{0, 0, 1};
    for (auto _ : st) {
      benchmark::DoNotOptimize(
          core::RenderDefectPairWarped(d.scene->Light, d.core.Light, 0, d.core.Scene, d.core.Defects, quiet, d.core.Warp));
    }
  });
  Row("camera-good/2048x1536", Pixels(), [](benchmark::State& st) {
    const Demo& d = GetDemo();
    core::SensorNoise quiet{0, 0, 1};
    for (auto _ : st) benchmark::DoNotOptimize(core::RenderGoodSample(d.scene->Light, d.core.Light, 0, quiet));
  });
  Row("camera-noise/2048x1536", Pixels(), [](benchmark::State& st) {
    const Demo& d = GetDemo();
    for (auto _ : st) benchmark::DoNotOptimize(core::AddSensorNoise(d.test, d.core.Noise));
  });
  Row("camera-png/2048x1536", Pixels(), [](benchmark::State& st) {
    const Demo& d = GetDemo();
    for (auto _ : st) benchmark::DoNotOptimize(common::EncodePngGray(d.test.Data.data(), d.test.Width, d.test.Height));
  });
  Row("camera-hash/2048x1536", Pixels(), [](benchmark::State& st) {
    const Demo& d = GetDemo();
    snap::Frame f = snap::Frame::FromGray(d.test);
    for (auto _ : st) benchmark::DoNotOptimize(snap::PixelHash(f));
  });
  // What the program does for -channels all -good, without loading the model.
  Row("camera-all-good/2048x1536", 6 * Pixels(), [](benchmark::State& st) {
    const Demo& d = GetDemo();
    auto dir = std::filesystem::temp_directory_path() / "quev-camera-bench";
    for (auto _ : st) {
      auto r = camera::Render(d.scene.get(), {0, 1, 2}, true, d.recipe);
      if (!r || !camera::Save(dir.string(), &*r)) st.SkipWithError("render or save failed");
    }
    std::filesystem::remove_all(dir);
  });
});

}  // namespace
}  // namespace quev::bench

#endif
