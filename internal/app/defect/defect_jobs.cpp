// The defect page's smaller jobs: the studio render, the view re-pack and the probe of a box.
#include <cmath>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/inspect_bridge.hpp"
#include "app/text.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::defect {

namespace {

using imgPtr = std::shared_ptr<const core::GrayImage>;

constexpr const char* kRenderJob = "defect";
constexpr const char* kViewJob = "defect-view";
constexpr const char* kProbeJob = "defect-probe";

// A probe box beyond this many pixels from the origin is clipped away anyway.
constexpr double kProbeLimit = 1e12;

struct packedView {
  ui::RGBABuffer rgba;
  int64_t width = 0, height = 0;
};

int64_t probeEdge(double v, bool up) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(up ? std::ceil(v) : std::floor(v), -kProbeLimit, kProbeLimit);
  return static_cast<int64_t>(v);
}

}  // namespace

void DefectPanel::showOrRepack(ui::RGBABuffer rgba, int64_t width, int64_t height, bool current) {
  if (current && active && a.Viewer) {
    a.Viewer->SetImage(static_cast<int>(width), static_cast<int>(height), std::move(rgba));
    return;
  }
  ui::PutRGBA(std::move(rgba));
  if (!current) requestView();
}

synthInputs DefectPanel::synthSnapshot() const {
  return {a.Light.Clone(), channel, noise, warp, sceneStrokes(), gvStrokes()};
}

void DefectPanel::requestRender() {
  if (!a.Scene) return;
  struct renderJob {
    std::shared_ptr<const model::Scene> scene;
    bool needsRender = false;
    synthInputs synth;
    std::string viewKind;
    imgPtr golden, test;
    uint64_t renderRev = 0;
  };
  auto in = std::make_shared<renderJob>();
  in->scene = a.Scene;
  in->needsRender = renderRev != renderedRev || !golden;
  in->synth = synthSnapshot();
  in->viewKind = viewKind;
  in->golden = golden;
  in->test = test;
  in->renderRev = renderRev;
  a.Jobs.Run(kRenderJob, [this, in, engine = eng]() -> ApplyStep {
    imgPtr g = in->golden, t = in->test;
    if (in->needsRender || !g || !t) {
      core::DefectPair pair = engine->RenderPair(in->scene->Light, in->synth);
      g = std::make_shared<const core::GrayImage>(std::move(pair.Golden));
      t = std::make_shared<const core::GrayImage>(std::move(pair.Test));
    }
    auto v = std::make_shared<packedView>();
    if (in->viewKind == "diff") v->rgba = engine->PackSignedDiff(*g, *t);
    else if (in->viewKind == "golden") v->rgba = engine->PackGray(*g);
    else v->rgba = engine->PackGray(*t);
    v->width = g->Width;
    v->height = g->Height;
    return [this, in, g, t, v] {
      if (a.Scene != in->scene) {
        ui::PutRGBA(std::move(v->rgba));
        return;
      }
      golden = g;
      test = t;
      renderedRev = in->renderRev;
      showOrRepack(std::move(v->rgba), v->width, v->height, viewKind == in->viewKind);
    };
  });
}

void DefectPanel::requestView() {
  if (!a.Scene || !test) return;
  if (!golden && viewKind != "test") {
    // Only a run can fetch or render the golden image.
    requestRun();
    return;
  }
  const gb::goldenQueries* board = gb::boardOf(&a);
  struct viewJob {
    std::shared_ptr<const model::Scene> scene;
    std::string kind;
    imgPtr golden, test;
    tintSpec tint;
    quev::golden::Target target = quev::golden::Target::Metal;
    uint64_t boardRev = 0;
  };
  auto in = std::make_shared<viewJob>(viewJob{a.Scene, viewKind, golden, test, focusTint(), focus.target,
                                              board ? board->Rev() : 0});
  a.Jobs.Run(kViewJob, [this, in, engine = eng]() -> ApplyStep {
    auto v = std::make_shared<packedView>();
    if (in->kind == "diff") v->rgba = engine->PackSignedDiff(*in->golden, *in->test);
    else if (in->kind == "golden") v->rgba = engine->PackGray(*in->golden);
    else if (in->tint.on()) v->rgba = engine->PackTint(*in->test, in->tint);
    else v->rgba = engine->PackGray(*in->test);
    v->width = in->test->Width;
    v->height = in->test->Height;
    return [this, in, v] {
      if (a.Scene != in->scene || test != in->test) {
        ui::PutRGBA(std::move(v->rgba));
        return;
      }
      const bool on = in->tint.on();
      tintShown = tintKey{on, in->target, on ? in->boardRev : 0};
      showOrRepack(std::move(v->rgba), v->width, v->height, viewKind == in->kind && focusTintKey() == tintShown);
    };
  });
}

void DefectPanel::requestProbe(double x, double y, double w, double h) {
  if (!a.Scene || !test || !lastReport) return;
  struct probeJob {
    std::shared_ptr<const model::Scene> scene;
    inspect::Params params;
    imgPtr test;
    std::shared_ptr<const inspect::Report> report;
    gb::sharedRegions regions;
    double x, y, w, h;
  };
  auto in = std::make_shared<probeJob>(probeJob{a.Scene, inspectParams[channelIndex(channel)],
                                                test, lastReport, testRegions(a.Scene), x, y, w, h});
  a.Jobs.Run(kProbeJob, [this, in, engine = eng]() -> ApplyStep {
    const inspect::Rect box{probeEdge(in->x, false), probeEdge(in->y, false), probeEdge(in->w, true),
                            probeEdge(in->h, true)};
    auto r = engine->Probe(inspectImage(*in->test), box, inspectRegions(in->regions), in->params, *in->report);
    if (!r) return [this, msg = r.error().Message()] { a.SetHint(T("common.error", "msg", msg)); };
    return [this, in, rep = std::move(*r)] {
      if (a.Scene == in->scene && test == in->test) lastProbe = rep;
    };
  });
}

}  // namespace quev::app::defect
