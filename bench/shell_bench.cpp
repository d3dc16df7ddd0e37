// Figure rows of the window programs' shell: start-up to the first frame with the demo model,
// beside the model scan and load alone, and one whole frame with a large picture in the viewer,
// also with the update dialog open and with updates on but idle.
#if defined(QUEV_BENCH_HAS_app) && defined(QUEV_BENCH_HAS_app_startup)
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_driver.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "app/update_state.hpp"
#include "model/model.hpp"
#include "pair.hpp"
#include "sample_machine.hpp"
#include "ui/fonts.hpp"

namespace quev::bench {
namespace {

const config::Config& DemoConfig() { return SampleMachine(mkref::Size::Demo); }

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

// The teach program with the demo model and a 5860 x 4020 picture in the viewer.
struct bigPicture {
  std::unique_ptr<app::App> a;
  app::headlessFrames d;
  bigPicture() : a((StartOnce(), app::NewApp(DemoConfig(), "", "light", "teach"))), d(*a, 1600, 1000, Fonts) {}
  bool Ready(benchmark::State& st) {
    FirstFrame(*a, d);
    d.Settle();  // the first page's own picture arrives with the first capture
    a->Viewer->SetImage(5860, 4020, ui::RGBABuffer(size_t(5860) * 4020 * 4, 96));
    for (int i = 0; i < 3; ++i) d.Frame();
    if (!a->viewerDrawn || !a->Viewer->HasImage() || a->Viewer->ImageSize().first != 5860) {
      st.SkipWithError("the picture is not in the viewer");
      return false;
    }
    return true;
  }
};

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
    bigPicture b;
    if (!b.Ready(st)) return;
    for (auto _ : st) b.d.Frame();
  });

  // The update dialog open during a download (progress and notes) beside the same frame with
  // it closed.
  auto downloading = [](bigPicture& b) {
    app::updateState& u = b.a->update;
    u.offer = updater::Update{};
    u.offer->VersionCode = 117;
    u.offer->VersionName = "0.1.17";
    u.offer->Notes = "Faster teaching.\nThe golden board keeps its folder.";
    u.offer->Size = 98'304;
    u.downloading = true;
    u.dlDone = 49'152;
    u.dlTotal = 98'304;
  };
  AddPair(
      "update-dialog-frame/5860x4020",
      [downloading](benchmark::State& st) {
        bigPicture b;
        if (!b.Ready(st)) return;
        downloading(b);
        b.a->update.open = true;
        for (int i = 0; i < 3; ++i) b.d.Frame();
        for (auto _ : st) b.d.Frame();
      },
      [downloading](benchmark::State& st) {
        bigPicture b;
        if (!b.Ready(st)) return;
        downloading(b);
        for (auto _ : st) b.d.Frame();
      });

  // Updates on and idle (a client, the first check not yet due) beside updates off.
  AddPair(
      "update-idle-frame/5860x4020",
      [](benchmark::State& st) {
        app::setUpdateClientMaker(app::offlineUpdateClientMaker());
        bigPicture b;
        b.a->setupUpdate("https://u.example/release", version::Record{"0.1.16", "116"}, {"", "", false});
        if (!b.a->update.client || !b.Ready(st)) return;
        for (auto _ : st) b.d.Frame();
        app::setUpdateClientMaker({});
      },
      [](benchmark::State& st) {
        bigPicture b;
        b.a->setupUpdate("off");
        if (!b.Ready(st)) return;
        for (auto _ : st) b.d.Frame();
      });
});

}  // namespace
}  // namespace quev::bench
#endif
