// Figure rows of the window programs' shell: start-up to the first frame with the demo model,
// beside the model scan and load alone, and one whole frame with a large picture in the viewer.
#if defined(QUEV_BENCH_HAS_app) && defined(QUEV_BENCH_HAS_app_startup)
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_driver.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "common/temp_dir.hpp"
#include "model/model.hpp"
#include "pair.hpp"
#include "refgen.hpp"
#include "ui/fonts.hpp"

namespace quev::bench {
namespace {

// The demo machine of tools/mkref and its configuration, made once.
const config::Config& DemoConfig() {
  static common::TempDir dir("quev-bench-shell");
  static const config::Config cfg = [] {
    mkref::Options opt;
    opt.Out = dir.path().string();
    opt.size = mkref::Size::Demo;
    if (!mkref::Generate(opt)) std::abort();
    model::StartConfig sc = model::ResolveConfig("", opt.Out, "");
    if (!sc.Config) std::abort();
    return *sc.Config;
  }();
  return cfg;
}

void StartOnce() {
  static const bool done = [] {
    app::startup::StartUp();
    return true;
  }();
  (void)done;
}

void Fonts() {
  const std::vector<std::string> texts = app::AllTexts();
  ui::setupFonts(texts);
}

// Frames until the first model is on screen.
void FirstFrame(app::App& a, app::headlessFrames& d) {
  a.LoadModel(0);
  do d.Frame();
  while (a.loading || !a.Scene);
}

static Registrar r([] {
  AddPair(
      "startup/2048x1536",
      [](benchmark::State& st) {
        StartOnce();
        const config::Config& cfg = DemoConfig();
        for (auto _ : st) {
          auto a = app::NewApp(cfg, "", "light", "teach");
          a->SetRole(access::Role::Operator);
          app::headlessFrames d(*a, 1600, 1000, Fonts);
          FirstFrame(*a, d);
        }
      },
      [](benchmark::State& st) {
        const config::Config& cfg = DemoConfig();
        for (auto _ : st) {
          auto models = model::ScanMachine(cfg, cfg.Machines[config::ActiveIndex(cfg)]);
          auto scene = model::LoadScene(models.at(0));
          benchmark::DoNotOptimize(scene);
        }
      });

  AddFigure("frame/5860x4020", [](benchmark::State& st) {
    StartOnce();
    auto a = app::NewApp(DemoConfig(), "", "light", "teach");
    app::headlessFrames d(*a, 1600, 1000, Fonts);
    FirstFrame(*a, d);
    a->Viewer->SetImage(5860, 4020, std::vector<uint8_t>(size_t(5860) * 4020 * 4, 96));
    for (int i = 0; i < 3; ++i) d.Frame();
    if (!a->viewerDrawn || !a->Viewer->HasImage() || a->Viewer->ImageSize().first != 5860) {
      st.SkipWithError("the picture is not in the viewer");
      return;
    }
    for (auto _ : st) d.Frame();
  });
});

}  // namespace
}  // namespace quev::bench
#endif
