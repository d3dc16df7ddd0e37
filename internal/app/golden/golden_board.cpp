// The golden board as the UI thread drives it: requests, the queue, starting a job and taking
// over its result.
#include "app/golden/golden_board.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "app/app.hpp"
#include "app/capture_dir.hpp"
#include "app/golden/defect_link.hpp"
#include "app/golden/golden_jobs.hpp"
#include "app/text.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::golden {
namespace {

namespace g = quev::golden;

bool Mergeable(goldenOpKind k) {
  return k == goldenOpRange || k == goldenOpDerive || k == goldenOpChannel || k == goldenOpView;
}

bool ActiveIsGolden(const App& a) {
  const Panel* p = a.ActivePanel();
  return p && p->ID() == kGoldenPageID;
}

bool MaskAt(const MaskPtr& m, int64_t x, int64_t y) { return m && m->Valid() && m->At(x, y); }

}  // namespace

int clampInt(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

goldenBoard::goldenBoard(App& app) : a(&app), work(goldenRun) {}

// The shell calls modelLoaded on the new board when a model is loaded already; calling it here
// too would build the first mask twice.
std::unique_ptr<goldenBoard> newGoldenBoard(App& app) { return std::make_unique<goldenBoard>(app); }

goldenBoard* goldenBoardOf(App* app) { return app ? dynamic_cast<goldenBoard*>(app->golden.get()) : nullptr; }

goldenDefectLink* defectLinkOf(App* app) {
  return app ? dynamic_cast<goldenDefectLink*>(app->panelByID(kDefectPageID)) : nullptr;
}

void goldenChanged(App& app) {
  if (goldenDefectLink* d = defectLinkOf(&app)) d->requestRun();
}

void goldenBoard::modelLoaded(std::shared_ptr<const model::Scene> s) {
  ++gen;
  ++rev;
  ++learnRev;
  ++alignRev;
  scene = std::move(s);
  metal.reset();
  src.reset();
  geo.reset();
  derived.reset();
  user = {};
  history.clear();
  hasLast = false;
  queue.clear();
  running = false;
  confirmed = false;
  msgKey.clear();
  msgText.clear();
  msgErr = false;
  if (scene) enqueue({.kind = goldenOpInit});
}

bool goldenBoard::Ready() const { return metal && derived && derived->rev == rev && !derived->material.empty(); }

bool goldenBoard::Empty() const { return derived && derived->metalPx + derived->srPx == 0; }

std::string goldenBoard::Dir() const {
  if (!dirOver.empty()) return dirOver;
  return (std::filesystem::path(defaultCaptureDir(scene.get())) / "golden").string();
}

pixelInfo goldenBoard::PixelInfo(int64_t x, int64_t y) const {
  if (!src || x < 0 || y < 0 || x >= src->Width || y >= src->Height) return {};
  const auto i = static_cast<size_t>(y * src->Width + x);
  if (i >= src->Data.size()) return {};
  pixelInfo p;
  p.gray = src->Data[i];
  p.metal = MaskAt(metal, x, y);
  p.inspect = derived && MaskAt(derived->metalInspect, x, y);
  p.sr = derived && MaskAt(derived->sr, x, y);
  p.ok = true;
  return p;
}

// Requests.

void goldenBoard::Activate() {
  if (scene) enqueue({.kind = goldenOpView});
}

void goldenBoard::Auto() { enqueue({.kind = goldenOpAuto}); }

void goldenBoard::SetRange(int lo, int hi, bool outside) {
  lo = clampInt(lo, 0, 255);
  hi = std::max(clampInt(hi, 0, 255), lo);
  low = lo;
  high = hi;
  out = outside;
  enqueue({.kind = goldenOpRange, .lo = lo, .hi = hi, .out = outside});
}

void goldenBoard::SetChannel(int ch) {
  if (ch == channel) return;
  channel = ch;
  enqueue({.kind = goldenOpChannel});
}

void goldenBoard::SetPadding(int p) {
  p = clampInt(p, 0, 64);
  if (p == padding) return;
  padding = p;
  enqueue({.kind = goldenOpDerive});
}

void goldenBoard::SetSRInset(int i) {
  i = clampInt(i, 0, 64);
  if (i == srInset) return;
  srInset = i;
  enqueue({.kind = goldenOpDerive});
}

void goldenBoard::SetView(goldenView v) {
  if (v == view) return;
  v.Opacity = clampInt(v.Opacity, 0, 100);
  view = v;
  enqueue({.kind = goldenOpView});
}

void goldenBoard::Morph(int kind, int n) {
  if (n < 1) return;
  enqueue({.kind = goldenOpMorph, .morph = kind, .n = std::min(n, 256)});
}

void goldenBoard::AddShape(const g::Shape& shape, int minGV) {
  enqueue({.kind = goldenOpAddShape, .shape = shape, .minGV = clampInt(minGV, 0, 255)});
}

void goldenBoard::EraseShape(const g::Shape& shape) { enqueue({.kind = goldenOpEraseShape, .shape = shape}); }

void goldenBoard::AreaFilter(int64_t minArea, bool fill) {
  if (minArea < 2) return;
  enqueue({.kind = goldenOpArea, .minArea = minArea, .fill = fill});
}

bool goldenBoard::Undo() {
  if (history.empty()) return false;
  enqueue({.kind = goldenOpUndo});
  return true;
}

common::Status goldenBoard::Save() {
  if (!scene) return common::Fail(common::Error("golden: no model"));
  enqueue({.kind = goldenOpSave});
  return {};
}

common::Status goldenBoard::Load() {
  if (!scene) return common::Fail(common::Error("golden: no model"));
  enqueue({.kind = goldenOpLoad});
  return {};
}

void goldenBoard::AddUserRegion(g::Target target, const g::Shape& shape) {
  const g::Region r{target, shape};
  if (!r.Valid()) return;
  enqueue({.kind = goldenOpAddUserRegion, .target = target, .region = r});
}

void goldenBoard::RemoveUserRegion(int64_t i) {
  if (i < 0 || i >= static_cast<int64_t>(user.Regions.size())) return;
  enqueue({.kind = goldenOpRemoveUserRegion, .region = user.Regions[static_cast<size_t>(i)].Clone()});
}

void goldenBoard::ClearUserMask(g::Target target, bool all) {
  enqueue({.kind = goldenOpClearUserRegions, .target = target, .all = all});
}

// The queue.

void goldenBoard::enqueue(goldenOp op) {
  if (!scene) return;
  if (!queue.empty() && Mergeable(op.kind) && queue.back().kind == op.kind)
    queue.back() = std::move(op);
  else
    queue.push_back(std::move(op));
  pump();
}

void goldenBoard::pump() {
  while (!running && !queue.empty()) {
    goldenOp op = std::move(queue.front());
    queue.pop_front();
    if (start(std::move(op))) return;
  }
}

bool goldenBoard::start(goldenOp op) {
  auto in = std::make_shared<goldenInput>();
  in->op = std::move(op);
  in->scene = scene;
  in->model = scene ? scene->Info.ID : std::string();
  in->light = a->Light;  // the channel list and crosstalk table are values: a deep copy
  if (const goldenDefectLink* d = defectLinkOf(a)) in->noise = d->GoldenNoise();
  in->channel = channel;
  in->src = src;
  in->srcCh = srcCh;
  in->geo = geo;
  in->metal = metal;
  in->appLo = appLo;
  in->appHi = appHi;
  in->appOut = appOut;
  in->padding = padding;
  in->srInset = srInset;
  in->user = user;
  in->derived = derived;
  in->view = view;
  in->wantPic = ActiveIsGolden(*a);
  switch (in->op.kind) {
    case goldenOpUndo:
      if (history.empty()) return false;
      in->snap = std::move(history.back());
      history.pop_back();
      break;
    case goldenOpLoad:
    case goldenOpSave: in->dir = Dir(); break;
    case goldenOpInit:
      if (!a->selftest) in->dir = Dir();
      break;
    default: break;
  }
  running = true;
  a->Jobs.Run(kGoldenJob, [this, in, jobGen = gen, run = work]() -> ApplyStep {
    std::optional<common::Result<goldenResult>> res;
    try {
      res = run(*in);
    } catch (const std::exception& e) {
      res = common::Fail(common::Errorf("golden: {}", e.what()));
    } catch (...) {
      res = common::Fail(common::Error("golden: unknown failure"));
    }
    return [this, in, jobGen, res = std::move(res)]() mutable { apply(jobGen, std::move(res), *in); };
  });
  return true;
}

void goldenBoard::apply(uint64_t jobGen, std::optional<common::Result<goldenResult>> res, const goldenInput& in) {
  if (jobGen != gen || a->Scene != in.scene) {
    if (res && *res && (*res)->pic) ui::PutRGBA(std::move(*(*res)->pic));
    if (jobGen == gen) {
      running = false;
      queue.clear();
    }
    return;
  }
  running = false;
  const goldenOpKind kind = in.op.kind;
  if (!res || !*res) {
    const std::string text = res ? res->error().Message() : "golden: no result";
    msgKey = "golden.msg.error";
    msgText = text;
    msgErr = true;
    a->SetHint(T("common.error", "msg", text));
    pump();
    return;
  }
  goldenResult& r = **res;
  if (kind != goldenOpView) {
    msgKey = r.msgKey;
    msgText = r.msgKey.empty() ? std::string() : r.msgText;
    msgErr = !r.msgKey.empty() && r.msgErr;
  }
  src = r.src;
  srcCh = r.srcCh;
  geo = r.geo;
  if (r.changed) {
    ++alignRev;
    if (!r.restore && in.metal && !(kind == goldenOpRange && hasLast && lastKind == goldenOpRange)) {
      history.push_back({in.metal, in.appLo, in.appHi, in.appOut});
      while (history.size() > kMaxHistory) history.pop_front();
    }
    metal = r.metal;
    appLo = r.lo;
    appHi = r.hi;
    appOut = r.out;
    if (r.loaded || r.restore || kind == goldenOpInit || kind == goldenOpAuto) {
      low = r.lo;
      high = r.hi;
      out = r.out;
    }
    lastKind = kind;
    hasLast = true;
    confirmed = r.loaded;
  } else if (r.metal && !metal) {
    metal = r.metal;
    ++alignRev;
  }
  if (r.loaded) {
    padding = r.padding;
    srInset = r.srInset;
    channel = r.channel;
  }
  if (r.userOnly || kind == goldenOpDerive || kind == goldenOpChannel) confirmed = false;
  user = std::move(r.user);
  if (r.saved) confirmed = true;
  const bool fresh = r.derived != nullptr;
  if (fresh) {
    ++rev;
    if (!r.userOnly) ++learnRev;
    r.derived->rev = rev;
    derived = std::move(r.derived);
  }
  const bool shown = ActiveIsGolden(*a);
  if (r.pic) {
    if (shown && a->Viewer && src)
      a->Viewer->SetImage(static_cast<int>(src->Width), static_cast<int>(src->Height), std::move(*r.pic));
    else
      ui::PutRGBA(std::move(*r.pic));
  } else if (!in.wantPic && shown && src && kind != goldenOpSave) {
    queue.push_back({.kind = goldenOpView});
  }
  if (fresh) goldenChanged(*a);
  pump();
}

}  // namespace quev::app::golden
