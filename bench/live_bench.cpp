// The live renderer's pair against one engine pair render, a studio-backed capture fetch through
// the camera program against its steps in process, and a teach page frame linked to a studio
// against one without a link.
#ifdef QUEV_BENCH_HAS_app_studio
#include <filesystem>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"
#include "app/studio/capture_source.hpp"
#include "app/studio/live_renderer.hpp"
#include "app/studio/live_texts.hpp"
#include "app/studio/services.hpp"
#include "camera/render.hpp"
#include "camera/save.hpp"
#include "common/temp_dir.hpp"
#include "core/defect_pair.hpp"
#include "core/light.hpp"
#include "link/server.hpp"
#include "model/model.hpp"
#include "model/ref.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"
#include "snap/capture.hpp"
#include "teach_page.hpp"

namespace quev::bench {
namespace {

namespace fs = std::filesystem;

// A lit w x h scene of four materials over the test picture.
std::shared_ptr<const model::Scene> LitScene(int64_t w, int64_t h) {
  auto s = std::make_shared<model::Scene>();
  s->Info.ID = "FM1/PCB-A";
  s->W = w;
  s->H = h;
  s->Median = TestImage(w, h);
  s->Material.resize(static_cast<size_t>(w * h));
  for (size_t i = 0; i < s->Material.size(); ++i) s->Material[i] = static_cast<uint8_t>((i / 97 + i / 4096) % 4);
  s->Product = core::DefaultProductOptions();
  s->Light = camera::BuildLightScene(s.get(), s->Product).value();
  return s;
}

snap::Recipe Strokes(const model::Scene& s, int64_t n) {
  snap::Recipe r = camera::DefaultRecipe(&s, n, 7);
  r.Noise = {2, 0.02, 5};
  return r;
}

Registrar pairRow([] {
  AddPair(
      "live-pair/5860x4020",
      [](benchmark::State& st) {
        static auto scene = LitScene(5860, 4020);
        const snap::CoreRecipe cr = Strokes(*scene, 10).Core();
        for (auto _ : st) {
          app::studio::liveRenderer r(scene, cr);
          benchmark::DoNotOptimize(r.render("red", "test"));
          benchmark::DoNotOptimize(r.render("red", "golden"));
        }
      },
      [](benchmark::State& st) {
        static auto scene = LitScene(5860, 4020);
        const snap::CoreRecipe cr = Strokes(*scene, 10).Core();
        for (auto _ : st) {
          benchmark::DoNotOptimize(
              core::RenderDefectPairWarped(scene->Light, cr.Light, 0, cr.Scene, cr.Defects, cr.Noise, cr.Warp));
        }
      });
});

// The built camera program, beside this tree's build.
std::string CameraExe() {
#ifdef QUEV_BENCH_CAMERA
  return QUEV_BENCH_CAMERA;
#else
  return app::defect::findCameraExe();
#endif
}

Registrar snapRow([] {
  AddPair(
      "snap-fetch-camera/2048x1536",
      [](benchmark::State& st) {
        const config::Config& cfg = SampleMachine(mkref::Size::Demo);
        const model::ModelInfo info = model::ScanMachine(cfg, cfg.Machines[0]).at(0);
        auto scene = model::LoadScene(info).value();
        const snap::Meta meta = camera::NewMeta(scene.get(), Strokes(*scene, 10));
        const std::string exe = CameraExe();
        if (exe.empty()) st.SkipWithError("no camera program");
        for (auto _ : st) {
          auto got = app::studio::snapFetch(exe, scene, "", &meta, {}, "", 0, true, scene->W, scene->H);
          if (!got) st.SkipWithError(got.error().Message().c_str());
          else fs::remove_all(got->workDir);
        }
      },
      [](benchmark::State& st) {
        const config::Config& cfg = SampleMachine(mkref::Size::Demo);
        const model::ModelInfo info = model::ScanMachine(cfg, cfg.Machines[0]).at(0);
        auto loaded = model::LoadScene(info).value();
        const snap::Meta meta = camera::NewMeta(loaded.get(), Strokes(*loaded, 10));
        for (auto _ : st) {
          common::TempDir dir("quev-bench-snap");
          auto scene = model::LoadScene(info).value();
          auto res = camera::Render(scene.get(), {0}, true, meta.Recipe).value();
          if (!camera::Save(dir.path().string(), &res)) st.SkipWithError("save failed");
          for (const char* kind : {"test", "good"})
            benchmark::DoNotOptimize(snap::ReadImage(dir.path(), res.Meta, "red", kind));
        }
      });
});

// One teach page frame as the shell draws it: the tick, the sub-tabs, both columns (the left
// one with its live section) and the dialogs.
void PageFrames(benchmark::State& st, bool linked) {
  TeachPage tp(512, 384);
  app::studio::MergeTexts();
  auto scene = LitScene(512, 384);
  tp.a->Scene = scene;
  app::defect::DefectPanel page(*tp.a, app::defect::defectModeInspect, app::studio::NewServices());
  tp.a->allPanels.push_back(&page);
  std::unique_ptr<link::Server> srv;
  if (linked) {
    srv = std::move(link::Server::Listen("127.0.0.1:0", app::kStudioHello).value());
    const snap::Meta meta = camera::NewMeta(scene.get(), Strokes(*scene, 1000));
    auto r = std::make_shared<app::studio::liveRenderer>(scene, meta.Recipe.Core());
    srv->Publish([r](const std::string& ch, const std::string& k) { return r->render(ch, k); }, meta);
    tp.a->StartLive(srv->Addr());
    // Adopted (the page is not active, so nothing runs) before the frames are timed.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !page.snapSrc.live && std::chrono::steady_clock::now() < end;)
      page.Tick();
    if (!page.snapSrc.live) st.SkipWithError("not adopted");
  }
  auto frame = [&] {
    page.Tick();
    DrawDefectPage(page);
  };
  for (int i = 0; i < 3; ++i) tp.ctx.Frame(frame);
  for (auto _ : st) benchmark::DoNotOptimize(tp.ctx.Frame(frame));
  tp.a->allPanels.clear();
  tp.a->closeLive();
}

Registrar frameRow([] {
  AddPair(
      "frame-teach-live/1000-strokes", [](benchmark::State& st) { PageFrames(st, true); },
      [](benchmark::State& st) { PageFrames(st, false); });
});

}  // namespace
}  // namespace quev::bench
#endif
