// One whole "defect" job at full size: render pair, capture alignment, learning and inspection of one channel.
#ifdef QUEV_BENCH_HAS_inspect
#include <memory>

#include "core/capture_align.hpp"
#include "core/defect_pair.hpp"
#include "core/downsample.hpp"
#include "core/light.hpp"
#include "core/random_defects.hpp"
#include "core/warp.hpp"
#include "inspect/inspect.hpp"
#include "inspect/learn.hpp"
#include "pair.hpp"

namespace quev::bench {
namespace {

constexpr int64_t kW = 5860, kH = 4020;

struct Job {
  core::LightScene scene;
  std::vector<core::DefectStroke> strokes;
  std::vector<core::AlignRoi> rois;
  inspect::Regions regions;
};

std::shared_ptr<Job> MakeJob() {
  auto j = std::make_shared<Job>();
  core::GrayImage img = TestImage(kW, kH);
  std::vector<uint8_t> mat(img.Data.size());
  for (int64_t y = 0; y < kH; ++y)
    for (int64_t x = 0; x < kW; ++x) mat[y * kW + x] = static_cast<uint8_t>(((x / 97) + (y / 53)) % 4);
  j->regions = inspect::Regions{kW, kH, mat, {}};
  j->scene = core::NewLightScene(img, std::move(mat)).value();
  // 200 mixed spots and lines.
  j->strokes = core::GenerateRandomDefects({.Count = 200, .Seed = 5, .Width = kW, .Height = kH,
                                            .Kind = core::RandomMixedKind, .Shape = core::RandomMixedShape,
                                            .RadiusMin = 3, .RadiusMax = 40, .ValueMin = 20, .ValueMax = 60,
                                            .Material = {}, .Allowed = {}});
  for (int64_t i = 0; i < 6; ++i) {
    const double x = 600 + static_cast<double>(i % 3) * 2000, y = 700 + static_cast<double>(i / 3) * 2200;
    j->rois.push_back({"P" + std::to_string(i + 1), x, y, 256, 256});
  }
  return j;
}

Registrar reg([] {
  auto job = MakeJob();
  benchmark::RegisterBenchmark("defect-job/5860x4020", [job](benchmark::State& st) {
    for (auto _ : st) {
      auto pair = core::RenderDefectPairWarped(job->scene, core::DefaultCaptureLight(), core::CameraGreen, {}, job->strokes,
                                               core::SensorNoise{2.0, 0.3, 11}, core::DefaultCaptureWarp());
      auto tpl = core::DownsampleArea(pair.Golden, 2);
      auto aligned = core::AlignCapture(*tpl, pair.Test, job->rois, 2, core::DefaultAlignConfig);
      const inspect::Image golden{kW, kH, std::move(pair.Golden.Data)};
      auto learned = inspect::Learn(golden, job->regions, inspect::DefaultParams(), 3.0);
      const core::GrayImage& cap = aligned->Image ? *aligned->Image : pair.Test;
      const inspect::Image test{kW, kH, cap.Data};
      benchmark::DoNotOptimize(inspect::Inspect(test, job->regions, *learned));
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
});

}  // namespace
}  // namespace quev::bench
#endif
