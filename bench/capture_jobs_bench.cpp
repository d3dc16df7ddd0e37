// The studio's capture save through the camera program against the program run alone, the
// capture section's load of a six-image folder against reading its description and two images,
// the stale check of a 1000-stroke capture as frames make it against the check after every
// edit, and a teach page frame holding that capture with the capture section open against
// closed.
#ifdef QUEV_BENCH_HAS_app_studio
#include <stdlib.h>

#include <filesystem>

#include "app/capture_dir.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"
#include "app/studio/capture_jobs.hpp"
#include "app/studio/live_texts.hpp"
#include "app/studio/services.hpp"
#include "app/studio/studio_save.hpp"
#include "camera/render.hpp"
#include "common/temp_dir.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "model/model.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"
#include "teach_page.hpp"

namespace quev::bench {
namespace {

namespace fs = std::filesystem;

std::string Camera() {
#ifdef QUEV_BENCH_CAMERA
  return QUEV_BENCH_CAMERA;
#else
  return app::defect::findCameraExe();
#endif
}

// The demo machine's first model.
std::shared_ptr<const model::Scene> DemoScene() {
  static std::shared_ptr<const model::Scene> scene = [] {
    const config::Config& cfg = SampleMachine(mkref::Size::Demo);
    return model::LoadScene(model::ScanMachine(cfg, cfg.Machines[0]).at(0)).value();
  }();
  return scene;
}

// A defect page whose runs are not timed here.
class quietPanel : public app::defect::DefectPanel {
 public:
  using DefectPanel::DefectPanel;
  void requestRun() override {}
};

// A page of the profile on the demo model, the camera program and the capture folders in a
// folder of its own.
struct CapturePage {
  explicit CapturePage(const char* profile)
      : tp(8, 8, profile),
        captures(app::kCapturesEnv, dir.path().string()),
        camera("QUEV_CAMERA_EXE", Camera()) {
    app::studio::MergeTexts();
    tp.a->Scene = DemoScene();
    page = std::make_unique<quietPanel>(*tp.a, std::string(profile) == "studio" ? app::defect::defectModeSynth
                                                                                : app::defect::defectModeInspect,
                                        app::studio::NewServices());
  }
  struct env {
    env(const char* n, const std::string& v) : name(n) { ::setenv(n, v.c_str(), 1); }
    ~env() { ::unsetenv(name); }
    const char* name;
  };
  common::TempDir dir{"quev-bench-capture"};
  TeachPage tp;
  env captures, camera;
  std::unique_ptr<quietPanel> page;
};

Registrar saveRow([] {
  AddPair(
      "studio-save/2048x1536",
      [](benchmark::State& st) {
        CapturePage cp("studio");
        app::defect::studioOutput& out = cp.page->studio;
        out.channels = {true, true, true};
        out.good = true;
        out.chInit = true;
        for (auto _ : st) {
          app::studio::requestSaveCapture(*cp.page);
          cp.tp.a->Jobs.Poll();
          if (out.msgKey != "studio.out.saved") st.SkipWithError(out.msgText.c_str());
        }
      },
      [](benchmark::State& st) {
        CapturePage cp("studio");
        snap::Meta meta = cp.page->snapMeta();
        const fs::path in = cp.dir.path() / "in.json", outDir = cp.dir.path() / "alone";
        if (!snap::WriteMeta(in, meta)) st.SkipWithError("description not written");
        for (auto _ : st)
          if (!app::defect::runCamera(Camera(), in.string(), outDir.string(), {0, 1, 2}, true))
            st.SkipWithError("camera failed");
      });
});

// A six-image capture folder of the demo model, written once by the camera program.
const fs::path& SixImages() {
  static common::TempDir dir("quev-bench-six");
  static const bool made = [] {
    CapturePage cp("teach");
    const fs::path in = cp.dir.path() / "in.json";
    return snap::WriteMeta(in, cp.page->snapMeta()).has_value() &&
           app::defect::runCamera(Camera(), in.string(), dir.path().string(), {0, 1, 2}, true).has_value();
  }();
  if (!made) std::abort();
  return dir.path();
}

Registrar loadRow([] {
  AddPair(
      "snap-load/2048x1536",
      [](benchmark::State& st) {
        const std::string folder = SixImages().string();
        CapturePage cp("teach");
        for (auto _ : st) {
          app::studio::requestSnapLoad(*cp.page, folder);
          cp.tp.a->Jobs.Poll();
          if (cp.page->snapSrc.msgKey != "defect.snap.loaded") st.SkipWithError(cp.page->snapSrc.msgText.c_str());
        }
      },
      [](benchmark::State& st) {
        const fs::path folder = SixImages();
        for (auto _ : st) {
          auto m = snap::ReadMeta(folder).value();
          for (const char* kind : {"test", "good"})
            benchmark::DoNotOptimize(snap::ReadImage(m.Folder, m.Meta, "red", kind));
        }
      });
});

// A teach page holding a loaded capture of 1000 strokes.
struct HeldCapture {
  HeldCapture() {
    app::studio::MergeTexts();
    auto scene = std::make_shared<model::Scene>(*tp.scene);
    scene->Info.ID = "FM1/PCB-A";
    tp.a->Scene = scene;
    page = std::make_unique<quietPanel>(*tp.a, app::defect::defectModeInspect, app::studio::NewServices());
    for (int64_t i = 0; i < 1000; ++i) {
      app::defect::strokeEntry e;
      e.gv = std::make_shared<core::DefectStroke>();
      e.gv->X = static_cast<double>(8 + i * 13 % 496);
      e.gv->Y = static_cast<double>(8 + i * 7 % 368);
      e.gv->Radius = 2 + static_cast<double>(i % 5);
      e.gv->DeltaGv = 40;
      page->strokes.push_back(std::move(e));
    }
    // The capture as this page would take it: not stale.
    const snap::Meta meta = page->snapMeta();
    page->snapSrc.meta = meta;
    page->snapSrc.on = true;
    page->snapSrc.srcDir = "/captures/FM1-PCB-A";
  }
  TeachPage tp{512, 384};
  std::unique_ptr<quietPanel> page;
};

// The capture section open or closed.
void HeldCaptureFrames(benchmark::State& st, bool open) {
  HeldCapture hc;
  TeachPage& tp = hc.tp;
  quietPanel& page = *hc.page;
  auto frame = [&] {
    if (!open) {
      ImGui::Begin("left");
      ImGui::GetStateStorage()->SetInt(ImGui::GetID("###sec-defect-snap"), 0);
      ImGui::End();
    }
    DrawDefectPage(page);
  };
  for (int i = 0; i < 3; ++i) tp.ctx.Frame(frame);
  for (auto _ : st) benchmark::DoNotOptimize(tp.ctx.Frame(frame));
}

// The stale check as a frame makes it, against the same check after every edit.
Registrar staleRow([] {
  AddPair(
      "snap-stale/1000-strokes",
      [](benchmark::State& st) {
        HeldCapture hc;
        for (auto _ : st) benchmark::DoNotOptimize(app::studio::snapStale(*hc.page));
        st.counters["strokes"] = double(hc.page->strokes.size());
      },
      [](benchmark::State& st) {
        HeldCapture hc;
        for (auto _ : st) {
          ++hc.page->renderRev;
          benchmark::DoNotOptimize(app::studio::snapStale(*hc.page));
        }
      });
});

Registrar frameRow([] {
  AddPair(
      "frame-snap-section/1000-strokes", [](benchmark::State& st) { HeldCaptureFrames(st, true); },
      [](benchmark::State& st) { HeldCaptureFrames(st, false); });
});

}  // namespace
}  // namespace quev::bench
#endif
