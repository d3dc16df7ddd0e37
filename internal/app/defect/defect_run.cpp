// The inspection run of the defect page: its snapshot on the UI thread, the worker (source,
// alignment, gate, learning, inspection, view) and the apply step with its staleness checks.
#include <algorithm>
#include <chrono>
#include <optional>

#include "app/app.hpp"
#include "app/defect/align_light.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/defect_texts.hpp"
#include "app/defect/inspect_bridge.hpp"
#include "app/text.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::defect {

namespace {

using imgPtr = std::shared_ptr<const core::GrayImage>;

constexpr const char* kRunJob = "defect";
constexpr const char* kGoodMissing = "good sample missing";

// What the golden board gives one run.
struct boardState {
  bool blocked = false;
  std::shared_ptr<const std::vector<uint8_t>> classes;  // none: the template comes from the materials
  uint64_t rev = 0, alignRev = 0;
};

// Everything the worker reads, taken on the UI thread; images and maps by reference.
struct runInput {
  std::shared_ptr<const model::Scene> scene;
  AlignSnapshot snap;
  bool teach = false;
  bool doInspect = true;
  uint64_t goldenRev = 0;  // the board learning the page's limits belong to
  imgPtr user;
  imgPtr raw;
  std::shared_ptr<const AlignOutcome> outcome;
  imgPtr aligned;
  std::optional<alignTemplate> tpl;
  uint64_t renderRev = 0;
  bool needsRender = false;
  synthInputs synth;
  inspect::Params params;
  gb::sharedRegions regions;
  boardState board;
  tintSpec tint;
  quev::golden::Target tintTarget = quev::golden::Target::Metal;
  bool learn = false;
  double learnK = 0;
  std::string viewKind;
  imgPtr golden;
  bool liveSrc = false, folderSrc = false;
  std::string liveSess;
  uint64_t liveRev = 0;
  std::shared_ptr<link::Client> client;
  std::string cameraExe, srcDir, workDir;
  std::optional<snap::Meta> meta;
  std::optional<core::LightSetting> tplLight;  // none: tplLightErr says why
  std::string tplLightErr;
  frameTable cache;
};

// What the apply step stores.
struct runResult {
  std::shared_ptr<const model::Scene> scene;
  imgPtr user;
  bool liveSrc = false, folderSrc = false;
  std::string liveSess;
  uint64_t liveRev = 0;
  ui::RGBABuffer rgba;
  int64_t width = 0, height = 0;
  imgPtr raw, golden, test;
  std::shared_ptr<const AlignOutcome> outcome;
  imgPtr aligned;
  std::optional<alignTemplate> tpl;
  int snapRev = 0;
  bool inspected = false;
  std::optional<snapFetchResult> fetch;
  uint64_t renderRev = 0;
  std::shared_ptr<const inspect::Report> report;
  bool learned = false;
  inspect::Params params;
  inspect::Params requested;  // the channel's set when the run was asked for
  uint64_t goldenRev = 0;
  int channel = 0;
  bool tinted = false;
  quev::golden::Target tintTarget = quev::golden::Target::Metal;
  uint64_t boardRev = 0;
  std::string viewKind;
};

void addFrames(snapSource& src, const frameTable& add) {
  for (const auto& [k, img] : add) src.frames.insert_or_assign(k, img);
}

ApplyStep errorHint(App& a, std::string msg) {
  return [&a, msg = std::move(msg)] { a.SetHint(T("common.error", "msg", msg)); };
}

// The capture-source message and the hint both carry the failure.
ApplyStep snapFailure(DefectPanel& p, std::string msg) {
  return [&p, msg = std::move(msg)] {
    p.snapSrc.msgKey = kSnapErrorKey;
    p.snapSrc.msgText = msg;
    p.snapSrc.msgErr = true;
    p.a.SetHint(T("common.error", "msg", msg));
  };
}

// The alignment of step 3: reuses or builds the template, then reuses or makes the outcome.
struct alignStep {
  std::shared_ptr<const AlignOutcome> outcome;
  imgPtr aligned;
  std::optional<alignTemplate> tpl;
  imgPtr design;  // of the template in use; none after a template failure
};

alignStep alignRun(const runInput& in, const imgPtr& raw, runEngine& eng) {
  alignStep st{nullptr, nullptr, in.tpl, nullptr};
  const auto fail = [&](std::string err) {
    auto o = std::make_shared<AlignOutcome>();
    o->Rev = in.snap.Rev;
    o->Err = std::move(err);
    o->Channel = in.synth.channel;
    o->RawFlat = imageFlat(raw.get());
    o->GoldenRev = in.board.alignRev;
    st.outcome = std::move(o);
    return st;
  };
  if (!in.tplLight) return fail(in.tplLightErr);
  const bool reused = in.tpl && in.tpl->scene == in.scene && in.tpl->ch == in.synth.channel &&
                      in.tpl->scale == in.snap.Scale && in.tpl->goldenRev == in.board.alignRev &&
                      in.tpl->light == *in.tplLight && in.tpl->img && in.tpl->design;
  if (!reused) {
    auto design =
        std::make_shared<const core::GrayImage>(eng.RenderChannel(in.scene->Light, *in.tplLight, in.synth.channel));
    auto made = in.board.classes ? eng.PaintedTemplate(*in.board.classes, *design, in.snap.Scale)
                                 : eng.DesignTemplate(in.scene->Material, *design, in.snap.Scale);
    if (!made) return fail(made.error().Message());
    st.tpl = alignTemplate{in.scene, in.synth.channel, *in.tplLight, in.snap.Scale, in.board.alignRev,
                           std::make_shared<const core::GrayImage>(std::move(*made)), std::move(design)};
  }
  st.design = st.tpl->design;
  if (in.outcome && in.outcome->Rev == in.snap.Rev && reused && in.raw == raw) {
    st.outcome = in.outcome;
    st.aligned = in.aligned;
    return st;
  }
  auto o = std::make_shared<AlignOutcome>();
  o->Rev = in.snap.Rev;
  o->Channel = in.synth.channel;
  o->TplFlat = imageFlat(st.tpl->img.get());
  o->RawFlat = imageFlat(raw.get());
  o->GoldenRev = in.board.alignRev;
  auto ca = eng.AlignCapture(*st.tpl->img, *raw, in.snap.Rois, in.snap.Scale, in.snap.Config);
  if (!ca) {
    o->Err = ca.error().Message();
  } else {
    o->Usable = ca->Usable;
    o->Report = std::move(ca->Report);
    o->ElapsedMs = ca->ElapsedMs;
    if (ca->Image) o->Image = std::make_shared<const core::GrayImage>(std::move(*ca->Image));
    if (ca->NoData) o->NoData = std::make_shared<const common::Bytes>(std::move(*ca->NoData));
    if (o->Usable) st.aligned = o->Image;
  }
  st.outcome = std::move(o);
  return st;
}

void applyRun(DefectPanel& p, runResult& r) {
  App& a = p.a;
  // 1. Stale: another model, another hand-loaded image, or a live scene that moved on.
  const bool liveMoved =
      r.liveSrc && (!p.snapSrc.live || p.snapSrc.liveSess != r.liveSess || p.snapSrc.liveRev != r.liveRev);
  if (a.Scene != r.scene || p.user.img != r.user || liveMoved) {
    ui::PutRGBA(std::move(r.rgba));
    return;
  }
  // 2. A new test image has no probe yet.
  if (p.test != r.test) {
    p.lastProbe.reset();
    p.probeRect.reset();
  }
  p.alignData.raw = r.raw;
  p.golden = r.golden;
  p.test = r.test;
  p.alignData.alignOut = r.outcome;
  p.alignData.aligned = r.aligned;
  p.alignData.tpl = std::move(r.tpl);
  p.alignData.alignedRev = r.snapRev;
  // 3, 4. The fetched frames join the cache.
  if (r.fetch && (r.liveSrc || r.folderSrc)) {
    addFrames(p.snapSrc, r.fetch->add);
    if (r.liveSrc) {
      p.snapSrc.msgKey.clear();
      p.snapSrc.msgText.clear();
      p.snapSrc.msgErr = false;
    } else {
      if (!r.fetch->workDir.empty()) ownDir(p.snapSrc, r.fetch->workDir);
      if (r.fetch->workDir == p.snapSrc.srcDir) p.snapSrc.meta = r.fetch->meta;
    }
  }
  // 5.
  p.renderedRev = r.renderRev;
  // 7. Limits learned from a set the user has changed meanwhile (a load, an edit) would undo
  // that change: the learning and the inspection made with it are dropped and run again.
  const size_t ch = channelIndex(r.channel);
  const bool redo = r.learned && p.inspectParams[ch] != r.requested;
  if (r.learned && !redo && r.goldenRev == p.goldenRev) {
    inspect::Params& cur = p.inspectParams[ch];
    for (size_t m = 0; m < cur.Materials.size(); ++m) {
      cur.Materials[m].Low = r.params.Materials[m].Low;
      cur.Materials[m].High = r.params.Materials[m].High;
    }
    p.learned[ch] = true;
    p.relearn = false;
  }
  // 6.
  if (r.inspected && !redo) {
    p.lastReport = r.report;
  } else {
    p.lastReport.reset();
    p.lastProbe.reset();
    p.probeRect.reset();
  }
  if (redo && r.inspected && p.manual) p.inspectNow = true;
  // 8. The focus target is recorded also without a tint, so that an untinted view matches.
  p.tintShown = tintKey{r.tinted, r.tintTarget, r.tinted ? r.boardRev : 0};
  // 9.
  p.showOrRepack(std::move(r.rgba), r.width, r.height, p.viewKind == r.viewKind && p.focusTintKey() == p.tintShown);
  if (redo) p.requestRun();
}

// The worker's own holders between its steps.
struct runState {
  imgPtr raw, golden, good, test, design;
  bool alignedInUse = false;
  bool doInspect = false, learnNow = false;
  gb::sharedRegions regions;
  inspect::Params params;
};

// A failure ends the worker with its apply step.
using stepFailure = std::optional<ApplyStep>;

std::shared_ptr<runResult> newResult(const runInput& in) {
  auto res = std::make_shared<runResult>();
  res->scene = in.scene;
  res->user = in.user;
  res->liveSrc = in.liveSrc;
  res->folderSrc = in.folderSrc;
  res->liveSess = in.liveSess;
  res->liveRev = in.liveRev;
  res->snapRev = in.snap.Rev;
  res->renderRev = in.renderRev;
  res->channel = in.synth.channel;
  res->params = in.params;
  res->requested = in.params;
  res->goldenRev = in.goldenRev;
  res->tintTarget = in.tintTarget;
  res->boardRev = in.board.rev;
  res->viewKind = in.viewKind;
  res->tpl = in.tpl;
  return res;
}

// 1. The test image's source.
stepFailure takeSource(const runInput& in, runEngine& eng, studioServices& svc, DefectPanel& page, runResult& res,
                       runState& st) {
  const model::Scene& scene = *in.scene;
  st.raw = in.raw;
  st.golden = in.golden;
  if (in.user) {
    st.raw = in.user;
    st.golden = nullptr;
  } else if (in.liveSrc) {
    auto f = svc.liveFetch(in.client.get(), in.liveRev, in.cache, in.synth.channel, in.learn, in.viewKind != "test",
                           scene.W, scene.H);
    if (!f) {
      return [&page, sess = in.liveSess, rev = in.liveRev, err = f.error()] {
        page.svc->liveFetchFailed(page, sess, rev, err);
      };
    }
    st.raw = f->test;
    st.golden = f->golden;
    st.good = f->good;
    res.fetch = std::move(*f);
  } else if (in.folderSrc) {
    auto f = svc.snapFetch(in.cameraExe, in.scene, in.srcDir, in.meta ? &*in.meta : nullptr, in.cache, in.workDir,
                           in.synth.channel, in.learn, scene.W, scene.H);
    if (!f) return snapFailure(page, f.error().Message());
    st.raw = f->test;
    st.golden =
        std::make_shared<const core::GrayImage>(eng.RenderChannel(scene.Light, in.synth.light, in.synth.channel));
    st.good = f->good;
    res.fetch = std::move(*f);
  } else if (in.needsRender || !st.raw) {
    core::DefectPair pair = eng.RenderPair(scene.Light, in.synth);
    st.golden = std::make_shared<const core::GrayImage>(std::move(pair.Golden));
    st.raw = std::make_shared<const core::GrayImage>(std::move(pair.Test));
  }
  if (!st.raw) return errorHint(page.a, "no test image");
  return std::nullopt;
}

// 2, 3. The test image, aligned when the boxes are armed.
void alignTest(const runInput& in, runEngine& eng, runResult& res, runState& st) {
  st.test = st.raw;
  if (!in.snap.Armed) return;
  alignStep a = alignRun(in, st.raw, eng);
  res.outcome = a.outcome;
  res.aligned = a.aligned;
  res.tpl = std::move(a.tpl);
  st.design = a.design;
  if (res.outcome->Usable && res.aligned) {
    st.test = res.aligned;
    st.alignedInUse = true;
  }
}

// 4. The gate; the aligned image is inspected without the pixels that carry no capture data.
void gate(const runInput& in, const runResult& res, runState& st) {
  const bool blocked = in.board.blocked || (in.teach && (!in.snap.Armed || !res.outcome || !res.outcome->Usable));
  st.doInspect = in.doInspect && !blocked;
  st.learnNow = in.learn && !blocked;
  st.regions = in.regions;
  if (st.alignedInUse && res.outcome->NoData) st.regions.Skip = res.outcome->NoData;
  st.params = in.params;
}

// 5. Learning.
stepFailure learnLimits(const runInput& in, runEngine& eng, DefectPanel& page, runResult& res, runState& st) {
  if (!st.learnNow) return std::nullopt;
  imgPtr sample;
  gb::sharedRegions learnRegions = in.regions;
  if (in.user) {
    // The hand-loaded image is learned in the frame it is inspected in, so that misregistered
    // boundary pixels do not widen the ranges.
    sample = st.alignedInUse ? st.test : in.user;
    if (st.alignedInUse) learnRegions = st.regions;
  } else if (in.liveSrc || in.folderSrc) {
    sample = st.good;
    if (!sample) return snapFailure(page, kGoodMissing);
  } else {
    const model::Scene& scene = *in.scene;
    sample = std::make_shared<const core::GrayImage>(
        eng.GoodSample(scene.Light, in.synth.light, in.synth.channel, core::GoodSampleNoise(in.synth.noise)));
  }
  auto learned = eng.Learn(inspectImage(*sample), inspectRegions(learnRegions), st.params, in.learnK);
  if (!learned) return errorHint(page.a, learned.error().Message());
  st.params = std::move(*learned);
  res.learned = true;
  res.params = st.params;
  return std::nullopt;
}

// 6. Inspection.
stepFailure inspectTest(runEngine& eng, DefectPanel& page, runResult& res, const runState& st) {
  if (!st.doInspect) return std::nullopt;
  auto rep = eng.Inspect(inspectImage(*st.test), inspectRegions(st.regions), st.params);
  if (!rep) return errorHint(page.a, rep.error().Message());
  res.report = std::make_shared<const inspect::Report>(std::move(*rep));
  res.inspected = true;
  return std::nullopt;
}

// 7. An aligned run compares against the design picture, in the model's frame.
void alignedGolden(const runInput& in, runEngine& eng, runState& st) {
  if (!in.snap.Armed || !st.alignedInUse || !st.golden) return;
  if (!st.design) {
    st.design = std::make_shared<const core::GrayImage>(
        eng.RenderChannel(in.scene->Light, *in.tplLight, in.synth.channel));
  }
  st.golden = st.design;
}

// 8. The view.
void packView(const runInput& in, runEngine& eng, runResult& res, runState& st) {
  if (in.viewKind == "golden" && st.golden) {
    res.rgba = eng.PackGray(*st.golden);
  } else if (in.viewKind == "diff" && st.golden) {
    res.rgba = eng.PackSignedDiff(*st.golden, *st.test);
  } else if (in.tint.on() && (!in.teach || st.alignedInUse)) {
    res.rgba = eng.PackTint(*st.test, in.tint);
    res.tinted = true;
  } else {
    res.rgba = eng.PackGray(*st.test);
  }
  res.width = st.test->Width;
  res.height = st.test->Height;
  res.raw = std::move(st.raw);
  res.golden = std::move(st.golden);
  res.test = std::move(st.test);
}

ApplyStep runWorker(const runInput& in, runEngine& eng, studioServices& svc, DefectPanel& page) {
  auto res = newResult(in);
  runState st;
  if (auto fail = takeSource(in, eng, svc, page, *res, st)) return *fail;
  alignTest(in, eng, *res, st);
  gate(in, *res, st);
  if (auto fail = learnLimits(in, eng, page, *res, st)) return *fail;
  if (auto fail = inspectTest(eng, page, *res, st)) return *fail;
  alignedGolden(in, eng, st);
  packView(in, eng, *res, st);
  // 9.
  return [&page, res] { applyRun(page, *res); };
}

}  // namespace

void DefectPanel::requestRun() {
  if (!a.Scene) return;
  if (mode == defectModeSynth) {
    requestRender();
    return;
  }
  auto in = std::make_shared<runInput>();
  in->scene = a.Scene;
  const AlignFlow* flow = alignFlow(&a);
  if (flow) in->snap = flow->Snapshot();
  else in->snap = AlignSnapshot{0, false, {}, 0, {}};
  in->teach = flow && flow->Required();
  // An explicit inspection stays pending until a run that carries it starts: a request that
  // waits behind a running job may still be replaced by a newer one, which then carries it.
  in->doInspect = manual ? inspectNow : true;
  const bool waits = a.Jobs.Busy(kRunJob);
  runWaitingInspects = waits && inspectNow;
  if (!waits) inspectNow = false;
  in->user = user.img;
  in->raw = alignData.raw;
  in->outcome = alignData.alignOut;
  in->aligned = alignData.aligned;
  in->tpl = alignData.tpl;
  in->renderRev = renderRev;
  in->needsRender = renderRev != renderedRev || !golden || alignData.alignedRev != in->snap.Rev;
  in->synth = synthSnapshot();
  const size_t ch = channelIndex(channel);
  in->params = inspectParams[ch];
  in->regions = gb::inspectRegionsFor(&a, a.Scene);
  if (a.golden) {
    const gb::goldenQueries* board = gb::boardOf(&a);
    in->board.blocked = !board || !board->Ready() || board->Empty();
    if (!in->board.blocked) {
      if (auto d = board->Derived(); d && d->classes && !d->classes->empty()) in->board.classes = d->classes;
      in->board.rev = board->Rev();
      in->board.alignRev = board->AlignRev();
      // A board that learned anew makes every channel relearn on its next inspecting run.
      if (board->LearnRev() != goldenRev) {
        goldenRev = board->LearnRev();
        learned = {};
      }
    }
  }
  in->goldenRev = goldenRev;
  in->tint = focusTint();
  in->tintTarget = focus.target;
  in->learn = in->doInspect && (!learned[ch] || relearn);
  in->learnK = learnK;
  in->viewKind = viewKind;
  in->golden = golden;
  const bool described = snapSrc.meta.has_value();
  in->liveSrc = !user.img && snapSrc.live && described;
  in->folderSrc = !user.img && snapSrc.on && !snapSrc.live && described;
  in->liveSess = snapSrc.liveSess;
  in->liveRev = snapSrc.liveRev;
  in->client = liveSt.client;
  in->cameraExe = svc->findCameraExe();
  in->srcDir = snapSrc.srcDir;
  in->workDir = snapSrc.workDir;
  in->meta = snapSrc.meta;
  auto tplLight = alignTemplateLight(in->liveSrc || in->folderSrc ? &*snapSrc.meta : nullptr, in->synth.light);
  if (tplLight) in->tplLight = std::move(*tplLight);
  else in->tplLightErr = tplLight.error().Message();
  in->cache = snapSrc.frames;
  a.Jobs.Run(kRunJob, [this, in, engine = eng, services = svc]() -> ApplyStep {
    ApplyStep step = runWorker(*in, *engine, *services, *this);
    // The waiting request starts right after this apply step.
    return [this, step = std::move(step)] {
      if (step) step();
      if (runWaitingInspects) inspectNow = false;
      runWaitingInspects = false;
    };
  });
}

}  // namespace quev::app::defect
