// The bench's jobs: "align" rebuilds the images when needed and aligns, "align-view" repacks
// the held images; both apply only while their scene (and images, and for a view its fit) are
// still the page's.
#include <chrono>

#include "app/align/align_panel.hpp"
#include "app/app.hpp"
#include "app/text.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::align {
namespace {

bool sameDesign(const designTemplate& d, const runSnapshot& s) {
  if (d.scene != s.scene || d.source != s.source || d.scale != s.scale) return false;
  return s.source != "light" || (d.channel == s.channel && d.light == s.light);
}

// Source, reduction, template and input; an error text when a step failed.
std::string rebuild(benchEngine& e, const runSnapshot& s, runResult& r) {
  const model::Scene& scene = *s.scene;
  core::GrayImage rendered;
  const core::GrayImage* full = &scene.Median;
  if (s.source == "light") {
    rendered = e.RenderChannel(scene.Light, s.light, s.channel);
    full = &rendered;
  }
  if (s.scale == 1) {
    r.reference = std::make_shared<const core::GrayImage>(full->Clone());
  } else {
    auto reduced = e.DownsampleArea(*full, s.scale);
    if (!reduced) return reduced.error().Message();
    r.reference = std::make_shared<const core::GrayImage>(std::move(*reduced));
  }
  if (s.tplSource == "image") {
    r.tpl = r.reference;
  } else if (s.design && sameDesign(*s.design, s)) {
    r.tpl = s.design->img;
  } else {
    auto made = e.DesignTemplate(scene.Material, *full, s.scale);
    if (!made) return made.error().Message();
    auto d = std::make_shared<designTemplate>();
    d->scene = s.scene;
    d->source = s.source;
    d->scale = s.scale;
    if (s.source == "light") {
      d->light = s.light.Clone();
      d->channel = s.channel;
    }
    d->img = std::make_shared<const core::GrayImage>(std::move(made->Image));
    d->info = made->Info;
    r.tpl = d->img;
    r.newDesign = std::move(d);
  }
  r.input = std::make_shared<const core::GrayImage>(e.ApplyWarp(*r.reference, s.warp, kInputNoiseSeed));
  return {};
}

}  // namespace

runResult alignWork(benchEngine& e, const runSnapshot& s) {
  const auto start = std::chrono::steady_clock::now();
  runResult r;
  r.tpl = s.tpl;
  r.input = s.input;
  r.reference = s.reference;
  if (s.rebuild) {
    r.err = rebuild(e, s, r);
    if (!r.err.empty()) return r;
  }
  std::optional<core::Similarity> fit;
  if (s.align && s.rois.size() >= 2) {
    const int64_t w = r.tpl->Width, h = r.tpl->Height;
    auto report = std::make_shared<core::AlignReport>(e.AlignWithRois(*r.tpl, *r.input, s.rois, s.config, {}));
    r.truth = std::make_shared<const core::TruthComparison>(e.CompareToTruth(report->Fit, s.warp, s.rois, w, h));
    r.diag = e.DiagnoseRois(*report, s.rois, s.warp, w, h);
    fit = report->Fit;
    r.report = std::move(report);
  } else if (!s.rebuild) {
    fit = s.freshFit;
  }
  r.aligned = alignedFor(e, s.aligned, r.reference, r.input, fit, s.warp.Occlusions, s.config.PyramidFactor);
  r.rgba = packAlignView(s.viewKind, *r.tpl, *r.input, r.aligned.get());
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  r.elapsedMs = static_cast<double>(us.count()) / 1000;
  return r;
}

void AlignPanel::requestRun(bool force) {
  if (!a.Scene) return;
  if (rois.size() < 2) a.SetHint(T("align.needRois"));
  runSnapshot s;
  s.rebuild = dirty || !tpl || !input || force;
  s.align = force || autoRun;
  s.scale = scale;
  s.tpl = tpl;
  s.input = input;
  s.reference = reference;
  s.source = source;
  s.tplSource = tplSource;
  s.design = design;
  s.viewKind = viewKind;
  s.warp = scaledParams();
  s.rois = scaledRois();
  s.config = config;
  s.light = a.Light.Clone();
  s.channel = a.CameraChannel();
  s.key = inputKey();
  s.freshFit = alignFit();
  s.aligned = aligned;
  s.scene = a.Scene;
  Work work = [this, eng = eng, s = std::move(s)]() -> ApplyStep {
    runResult r = alignWork(*eng, s);
    return [this, s, r = std::move(r)]() mutable { applyRun(s, std::move(r)); };
  };
  a.Jobs.Run("align", std::move(work));
}

void AlignPanel::applyRun(const runSnapshot& s, runResult r) {
  if (a.Scene != s.scene) {
    ui::PutRGBA(std::move(r.rgba));
    return;
  }
  if (!r.err.empty()) {
    a.SetHint(T("common.error", "msg", r.err));
    return;
  }
  tpl = r.tpl;
  input = r.input;
  reference = r.reference;
  aligned = r.aligned;
  if (r.newDesign) design = r.newDesign;
  designInfo = s.tplSource == "design" && design ? design->info : core::DesignInfo{};
  if (inputKey() == s.key) dirty = false;
  if (r.report) {
    report = r.report;
    truth = r.truth;
    diag = std::move(r.diag);
    reportKey = s.key;
    fitInput = input;
    elapsedMs = r.elapsedMs;
    lastScale = s.scale;
    reportConfig = s.config;
    reportParams = s.warp;
    reportW = tpl->Width;
    reportH = tpl->Height;
    if (selected < 0 && !report->Matches.empty()) {
      selected = 0;
      heat = report->Matches.front().Surface;
    }
  }
  if (viewKind != s.viewKind) {
    ui::PutRGBA(std::move(r.rgba));
    requestView();
  } else if (active) {
    a.Viewer->SetImage(static_cast<int>(tpl->Width), static_cast<int>(tpl->Height), std::move(r.rgba));
  } else {
    ui::PutRGBA(std::move(r.rgba));
  }
}

void AlignPanel::requestView() {
  if (!a.Scene || !tpl || !input) return;
  const imageRef ref = reference ? reference : tpl;
  Work work = [this, eng = eng, prev = aligned, kind = viewKind, ref, in = input, fit = alignFit(),
               occ = scaledParams().Occlusions, pyramid = config.PyramidFactor, t = tpl,
               scene = a.Scene]() -> ApplyStep {
    alignedRef res = isAlignedKind(kind) ? alignedFor(*eng, prev, ref, in, fit, occ, pyramid) : prev;
    ui::RGBABuffer rgba = packAlignView(kind, *t, *in, res.get());
    return [this, in, t, scene, fit, res = std::move(res), rgba = std::move(rgba)]() mutable {
      // A run that finished meanwhile has shown its own fit; this view's is an older one.
      if (a.Scene != scene || tpl != t || fit != alignFit()) {
        ui::PutRGBA(std::move(rgba));
        return;
      }
      if (input == in && res) aligned = res;
      if (active) {
        a.Viewer->SetImage(static_cast<int>(t->Width), static_cast<int>(t->Height), std::move(rgba));
      } else {
        ui::PutRGBA(std::move(rgba));
      }
    };
  };
  a.Jobs.Run("align-view", std::move(work));
}

}  // namespace quev::app::align
