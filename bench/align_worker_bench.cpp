// The alignment bench's "align" worker on a full-size board at working scale 2 with six boxes
// and the severe misalignment, beside the same engine calls made one after the other; the
// goal is a ratio of at most 1.05.
#if defined(QUEV_BENCH_HAS_app_align) && defined(QUEV_BENCH_HAS_app_defect)
#include <algorithm>
#include <memory>

#include "app/align/align_panel.hpp"
#include "app/defect/warp_presets.hpp"
#include "core/align.hpp"
#include "core/downsample.hpp"
#include "core/material.hpp"
#include "pair.hpp"
#include "refgen.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::bench {
namespace {

constexpr int64_t kW = 5860, kH = 4020;
constexpr int kScale = 2;
constexpr size_t kBoxes = 6;

std::shared_ptr<const model::Scene> Board() {
  static const auto scene = [] {
    mkref::Board b = mkref::MakeBoard(kW, kH, 3);
    auto map = core::BuildMaterialMap(b.Metal, b.SR, b.Open, core::kDefaultLayerThreshold);
    auto s = std::make_shared<model::Scene>();
    s->W = kW;
    s->H = kH;
    s->Median = std::move(b.Median);
    s->Material = std::move(*map);
    b.Boxes.resize(std::min(b.Boxes.size(), kBoxes));
    s->MachineRois = std::move(b.Boxes);
    return std::shared_ptr<const model::Scene>(std::move(s));
  }();
  return scene;
}

// What the page snapshots for a rebuilding run, its lengths divided by the working scale.
app::align::runSnapshot Snapshot() {
  app::align::runSnapshot s;
  s.scene = Board();
  s.scale = kScale;
  s.source = "median";
  s.tplSource = "design";
  s.viewKind = "overlay";
  s.rebuild = s.align = true;
  s.warp = app::defect::warpPresetByID("severe");
  s.warp.Tx /= kScale;
  s.warp.Ty /= kScale;
  for (const auto& r : s.scene->MachineRois)
    s.rois.push_back({r.Name, r.X / kScale, r.Y / kScale, r.W / kScale, r.H / kScale});
  return s;
}

void Worker(benchmark::State& st) {
  const app::align::runSnapshot s = Snapshot();
  if (s.rois.size() != kBoxes) st.SkipWithError("the board has fewer than six boxes");
  for (auto _ : st) {
    app::align::runResult r = app::align::alignWork(app::align::plainBenchEngine(), s);
    benchmark::DoNotOptimize(r.report);
    ui::PutRGBA(std::move(r.rgba));
  }
}

void EngineCalls(benchmark::State& st) {
  const app::align::runSnapshot s = Snapshot();
  const model::Scene& m = *s.scene;
  for (auto _ : st) {
    const core::GrayImage ref = *core::DownsampleArea(m.Median, kScale);
    const core::DesignTemplateResult tpl = *core::DesignTemplate(m.Material, m.Median, kScale);
    const core::GrayImage input = core::ApplyWarp(ref, s.warp, app::align::kInputNoiseSeed);
    const int64_t w = tpl.Image.Width, h = tpl.Image.Height;
    const core::AlignReport rep = core::AlignWithRois(tpl.Image, input, s.rois, s.config, {});
    benchmark::DoNotOptimize(core::CompareToTruth(rep.Fit, s.warp, s.rois, w, h));
    benchmark::DoNotOptimize(core::DiagnoseRois(rep, s.rois, s.warp, w, h));
    if (rep.Fit) {
      const core::Realigned re = core::RealignInput(input, {}, *rep.Fit);
      benchmark::DoNotOptimize(core::MeanAbsDiff(ref, input, &re.Valid));
      benchmark::DoNotOptimize(core::MeanAbsDiff(ref, re.Image, &re.Valid));
      benchmark::DoNotOptimize(core::CheckRealigned(ref, re, s.config.PyramidFactor));
    } else {
      st.SkipWithError("no fit: the worker does less than the row says");
    }
    ui::PutRGBA(ui::PackOverlay(tpl.Image, input));
  }
}

Registrar reg([] { AddPair("align-bench/5860x4020", Worker, EngineCalls); });

}  // namespace
}  // namespace quev::bench
#endif
