// The golden board's operations on a full-size board beside the calls they are made of.
#ifdef QUEV_BENCH_HAS_app_golden
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>

#include "app/frame_driver.hpp"
#include "app/golden/golden_board.hpp"
#include "app/golden/golden_jobs.hpp"
#include "app/golden/golden_pack.hpp"
#include "app/golden/golden_refine.hpp"
#include "common/parallel.hpp"
#include "core/material.hpp"
#include "golden/derived.hpp"
#include "pair.hpp"
#include "app/stub_panel.hpp"
#include "refgen.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::bench {
namespace {

namespace ag = quev::app::golden;
namespace g = quev::golden;

// A board as its first build leaves it: picture, geometry, automatic mask, a derived set and
// 16 exclusion regions, half of each target.
struct Built {
  ag::ScenePtr scene;
  ag::ImagePtr src;
  ag::GeometryPtr geo;
  ag::MaskPtr metal;
  g::UserMask user;
  ag::DerivedPtr derived;
};

const Built& Get() {
  static const Built b = [] {
    Built b;
    const int64_t w = 5860, h = 4020;
    mkref::Board mb = mkref::MakeBoard(w, h, 1);
    auto s = std::make_shared<model::Scene>();
    s->Info.ID = "FM1/PCB-A";
    s->W = w;
    s->H = h;
    s->Median = mb.Median;
    s->Material = core::BuildMaterialMap(mb.Metal, mb.SR, mb.Open, 128).value();
    s->Light = core::NewLightScene(s->Median, s->Material).value();
    b.scene = s;
    b.src = ag::goldenSourceImage(s, 0, core::DefaultCaptureLight(), {1, 0.5, 1});
    b.geo = ag::goldenBuildGeometry(s, b.src).value();
    b.metal = ag::goldenAutoMetal(b.src, b.geo).mask;
    for (int i = 0; i < 16; ++i) {
      const double x = 200 + (i % 4) * 1400, y = 200 + (i / 4) * 950;
      b.user = b.user.With({i % 2 ? g::Target::SR : g::Target::Metal, {g::ShapeKind::Rect, {x, y}, {x + 600, y + 400}, {}}});
    }
    b.derived = ag::goldenDerive(b.metal, b.geo, 4, 4, b.user).value();
    return b;
  }();
  return b;
}

ag::goldenInput Input(ag::goldenOpKind kind) {
  const Built& b = Get();
  ag::goldenInput in;
  in.op.kind = kind;
  in.scene = b.scene;
  in.model = b.scene->Info.ID;
  in.light = core::DefaultCaptureLight();
  in.src = b.src;
  in.geo = b.geo;
  in.metal = b.metal;
  in.user = b.user;
  in.derived = b.derived;
  return in;
}

Registrar reg([] {
  AddPair("golden-range",
          [](benchmark::State& st) {
            ag::goldenInput in = Input(ag::goldenOpRange);
            in.op.lo = 100;
            in.op.hi = 255;
            in.wantPic = true;
            for (auto _ : st) {
              auto r = ag::goldenRun(in);
              ui::PutRGBA(std::move(*r->pic));
            }
          },
          [](benchmark::State& st) {
            const Built& b = Get();
            for (auto _ : st) {
              auto m = g::Share(g::Threshold(b.src->Data, b.src->Width, b.src->Height, 100, 255, false));
              auto d = ag::goldenDerive(m, b.geo, 4, 4, b.user).value();
              auto pic = ag::PackGolden(b.src.get(), m.get(), d->metalInspect.get(), d->sr.get(), ag::defaultGoldenView());
              ui::PutRGBA(std::move(*pic));
            }
          });
  AddPair("golden-open-64",
          [](benchmark::State& st) {
            ag::goldenInput in = Input(ag::goldenOpMorph);
            in.op.morph = ag::morphOpen;
            in.op.n = 64;
            for (auto _ : st) benchmark::DoNotOptimize(ag::goldenRun(in));
          },
          [](benchmark::State& st) {
            const Built& b = Get();
            cv::setNumThreads(common::Workers());
            const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(129, 129));
            for (auto _ : st) {
              g::Mask out = g::NewMask(b.metal->W, b.metal->H);
              cv::Mat src(static_cast<int>(b.metal->H), static_cast<int>(b.metal->W), CV_8UC1,
                          const_cast<uint8_t*>(b.metal->Pix.data()));
              cv::Mat dst(src.rows, src.cols, CV_8UC1, out.Pix.data());
              cv::morphologyEx(src, dst, cv::MORPH_OPEN, k);
              benchmark::DoNotOptimize(ag::goldenDerive(g::Share(std::move(out)), b.geo, 4, 4, b.user));
            }
          });
  AddPair("golden-derive",
          [](benchmark::State& st) {
            const Built& b = Get();
            for (auto _ : st) benchmark::DoNotOptimize(ag::goldenDerive(b.metal, b.geo, 4, 4, b.user));
          },
          [](benchmark::State& st) {
            const Built& b = Get();
            for (auto _ : st) {
              auto padded = g::Share(std::move(*g::InspectMetal(b.metal.get(), 4)));
              auto sr = g::Share(std::move(*g::AutoSR(b.geo->srMask().get(), b.metal.get(), 4)));
              const g::UserApplied u = g::ApplyUser(padded, sr, b.user);
              // Kept to the end like the derived set keeps them, so both sides fault in as
              // much fresh memory.
              auto material = g::Material(u.Metal.get(), u.SR.get());
              auto classes = ag::goldenClasses(*b.metal, b.geo);
              benchmark::DoNotOptimize(material);
              benchmark::DoNotOptimize(classes);
              benchmark::DoNotOptimize(u.Metal->Count() + u.SR->Count() + b.metal->Count());
            }
          });
  AddPair("golden-derive-user",
          [](benchmark::State& st) {
            const Built& b = Get();
            for (auto _ : st) benchmark::DoNotOptimize(ag::goldenDeriveUser(*b.derived, b.user));
          },
          [](benchmark::State& st) {
            const Built& b = Get();
            for (auto _ : st) benchmark::DoNotOptimize(ag::goldenDerive(b.metal, b.geo, 4, 4, b.user));
          });
  // One headless frame per iteration while a range drag keeps the board's job busy, with the
  // golden page shown so that every result brings its picture to the viewer.
  AddFigure("golden-range-frame", [](benchmark::State& st) {
    const Built& b = Get();
    auto a = app::NewApp(std::nullopt, "", "light", "teach");
    app::StubPanel page(*a, "golden", "tab.golden");
    a->allPanels = {&page};
    a->panels = {&page};
    a->tab = 0;
    app::headlessFrames d(*a);
    a->Scene = b.scene;
    a->golden = ag::newGoldenBoard(*a);
    a->golden->modelLoaded(a->Scene);
    d.Settle(100000);
    ag::goldenBoard* board = ag::goldenBoardOf(a.get());
    double longest = 0;
    int lo = 0;
    for (auto _ : st) {
      board->SetRange(60 + lo++ % 120, 255, false);
      const auto t0 = std::chrono::steady_clock::now();
      d.Frame();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    st.counters["longest_frame_ms"] = longest;
    d.Settle(100000);
  });
});

}  // namespace
}  // namespace quev::bench
#endif
