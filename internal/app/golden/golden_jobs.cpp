// One golden board operation on its worker, and the derived inspection data.
#include "app/golden/golden_jobs.hpp"

#include <algorithm>

#include "app/golden/golden_pack.hpp"
#include "app/golden/golden_refine.hpp"
#include "common/parallel.hpp"
#include "core/material.hpp"
#include "golden/area_filter.hpp"
#include "golden/derived.hpp"
#include "golden/morph.hpp"
#include "golden/store.hpp"

namespace quev::app::golden {
namespace {

namespace g = quev::golden;

using g::Share;

bool RegionOp(goldenOpKind k) {
  return k == goldenOpAddUserRegion || k == goldenOpRemoveUserRegion || k == goldenOpClearUserRegions;
}

void SetAuto(goldenResult& r, const autoMetal& am) {
  r.metal = am.mask;
  r.lo = am.lo;
  r.hi = am.hi;
  r.out = am.out;
  r.fallback = am.fallback;
  r.changed = true;
  r.msgKey = am.fallback ? "golden.msg.fallback" : "golden.msg.auto";
}

// Regions applied to the padded Metal and automatic SR masks, and the material map.
common::Status ApplyRegions(goldenDerived& d, const g::UserMask& user) {
  const g::UserApplied u = g::ApplyUser(d.metalPadded, d.srAuto, user);
  d.metalInspect = u.Metal;
  d.sr = u.SR;
  d.userMetalPx = u.MetalErased;
  d.userSRPx = u.SRErased;
  auto material = g::Material(d.metalInspect.get(), d.sr.get());
  if (!material) return common::Fail(common::Error("golden: cannot build the material map"));
  d.material = std::move(*material);
  return {};
}

int64_t CountOf(const MaskPtr& m) { return m ? m->Count() : 0; }

}  // namespace

std::vector<uint8_t> goldenClasses(const g::Mask& metal, const GeometryPtr& geo) {
  const int64_t n = metal.W * metal.H;
  if (metal.W <= 0 || metal.H <= 0 || static_cast<int64_t>(metal.Pix.size()) != n) return {};
  std::vector<uint8_t> out(static_cast<size_t>(n));
  const g::Mask* sr = geo && geo->srMask() && geo->srMask()->Valid() && geo->srMask()->W == metal.W &&
                              geo->srMask()->H == metal.H
                          ? geo->srMask().get()
                          : nullptr;
  const std::vector<uint8_t>* reg =
      geo && geo->reg && static_cast<int64_t>(geo->reg->size()) == n ? geo->reg.get() : nullptr;
  common::ParallelRows(metal.H, [&](int64_t y0, int64_t y1) {
    for (int64_t i = y0 * metal.W; i < y1 * metal.W; ++i) {
      const auto k = static_cast<size_t>(i);
      uint8_t c = core::kMaterialBase;
      if (metal.Pix[k])
        c = core::kMaterialMetal;
      else if (sr && sr->Pix[k])
        c = core::kMaterialSR;
      else if (reg && (*reg)[k] == core::kMaterialOpen)
        c = core::kMaterialOpen;
      out[k] = c;
    }
  });
  return out;
}

common::Result<NewDerived> goldenDerive(const MaskPtr& metal, const GeometryPtr& geo, int padding, int srInset,
                                        const g::UserMask& user) {
  if (!metal || !metal->Valid()) return common::Fail(common::Error("golden: no Metal mask"));
  auto d = std::make_shared<goldenDerived>();
  d->metalPadded = Share(std::move(*g::InspectMetal(metal.get(), padding)));
  std::optional<g::Mask> sr;
  if (geo && geo->srMask()) sr = g::AutoSR(geo->srMask().get(), metal.get(), srInset);
  d->srAuto = sr ? Share(std::move(*sr)) : Share(g::NewMask(metal->W, metal->H));
  if (auto st = ApplyRegions(*d, user); !st) return common::Fail(st.error());
  d->classes = std::make_shared<const std::vector<uint8_t>>(goldenClasses(*metal, geo));
  d->metalPx = CountOf(d->metalInspect);
  d->srPx = CountOf(d->sr);
  d->bandPx = metal->Count() - d->metalPx;
  return d;
}

common::Result<NewDerived> goldenDeriveUser(const goldenDerived& old, const g::UserMask& user) {
  auto d = std::make_shared<goldenDerived>();
  d->metalPadded = old.metalPadded;
  d->srAuto = old.srAuto;
  d->classes = old.classes;
  if (auto st = ApplyRegions(*d, user); !st) return common::Fail(st.error());
  // A mask no region touched is the very mask counted before.
  d->metalPx = d->metalInspect == old.metalInspect ? old.metalPx : CountOf(d->metalInspect);
  d->srPx = d->sr == old.sr ? old.srPx : CountOf(d->sr);
  d->bandPx = old.bandPx + old.metalPx - d->metalPx;
  return d;
}

namespace {

// The result starts as the board stands.
goldenResult startResult(const goldenInput& in) {
  goldenResult r;
  r.src = in.src;
  r.srcCh = in.srcCh;
  r.geo = in.geo;
  r.metal = in.metal;
  r.lo = in.appLo;
  r.hi = in.appHi;
  r.out = in.appOut;
  r.channel = in.channel;
  r.padding = in.padding;
  r.srInset = in.srInset;
  r.user = in.user;
  return r;
}

// The saved board, for the first build and an explicit load: the load fails where the first
// build only says why it builds anew.
common::Result<std::optional<g::Board>> readSaved(const goldenInput& in, goldenResult& r) {
  const goldenOpKind kind = in.op.kind;
  const ScenePtr& scene = in.scene;
  std::optional<g::Board> saved;
  if (kind != goldenOpInit && kind != goldenOpLoad) return saved;
  if (in.dir.empty()) {
    if (kind == goldenOpLoad) return common::Fail(common::Error("golden: no folder"));
  } else if (auto b = g::Load(in.dir); !b) {
    if (b.error().Is(common::ErrNotExist)) {
      if (kind == goldenOpLoad) return common::Fail(common::Errorf("golden: nothing saved in {}", in.dir));
    } else {
      if (kind == goldenOpLoad) return common::Fail(b.error());
      r.msgKey = "golden.msg.error";
      r.msgText = b.error().Message();
      r.msgErr = true;
    }
  } else if (b->Model == in.model && b->Metal && b->Metal->W == scene->W && b->Metal->H == scene->H) {
    saved = std::move(*b);
  } else {
    if (kind == goldenOpLoad) return common::Fail(common::Error("golden: the saved board does not match this model"));
    r.msgKey = "golden.msg.mismatch";
  }
  if (saved) r.channel = saved->Settings.Channel >= 0 && saved->Settings.Channel <= 2
                             ? static_cast<int>(saved->Settings.Channel)
                             : 0;
  return saved;
}

// The sample picture of the channel, the design geometry and, without a mask, the automatic one.
common::Status prepareSource(const goldenInput& in, bool haveSaved, goldenResult& r) {
  const ScenePtr& scene = in.scene;
  if (!r.src || r.srcCh != r.channel) {
    r.src = goldenSourceImage(scene, r.channel, in.light, in.noise);
    r.srcCh = r.channel;
  }
  if (!r.src || r.src->Width != scene->W || r.src->Height != scene->H ||
      static_cast<int64_t>(r.src->Data.size()) != scene->W * scene->H)
    return common::Fail(common::Error("golden: the golden sample picture has the wrong size"));
  if (!r.geo) {
    auto geo = goldenBuildGeometry(scene, r.src);
    if (!geo) return common::Fail(geo.error());
    r.geo = std::move(*geo);
  }
  if (!r.metal && !haveSaved) {
    const bool err = r.msgErr;
    SetAuto(r, goldenAutoMetal(r.src, r.geo));
    r.msgErr = err;
  }
  return {};
}

void takeSaved(g::Board& saved, goldenResult& r) {
  r.metal = Share(std::move(*saved.Metal));
  r.lo = static_cast<int>(saved.Settings.Low);
  r.hi = static_cast<int>(saved.Settings.High);
  r.out = saved.Settings.OutRange;
  r.padding = static_cast<int>(saved.Settings.Padding);
  r.srInset = static_cast<int>(saved.Settings.SRInset);
  r.user = saved.User.Clone();
  r.changed = r.loaded = true;
  r.msgKey = "golden.msg.loaded";
  r.msgText.clear();
  r.msgErr = false;
}

common::Status saveBoard(const goldenInput& in, goldenResult& r) {
  g::Board b;
  b.Model = in.model;
  b.Settings = {r.channel, r.lo, r.hi, r.out, in.padding, in.srInset};
  b.Metal = *r.metal;
  b.User = r.user;
  if (auto st = g::Save(in.dir, b); !st) return common::Fail(st.error());
  r.saved = true;
  r.msgKey = "golden.msg.saved";
  r.msgText.clear();
  r.msgErr = false;
  return {};
}

// The mask and region edits; they touch no file.
common::Status editMask(const goldenInput& in, goldenResult& r) {
  const core::GrayImage& pic = *r.src;
  switch (in.op.kind) {
    case goldenOpAuto:
      SetAuto(r, goldenAutoMetal(r.src, r.geo));
      break;
    case goldenOpRange:
      r.metal = Share(g::Threshold(pic.Data, pic.Width, pic.Height, static_cast<uint8_t>(std::clamp(in.op.lo, 0, 255)),
                                   static_cast<uint8_t>(std::clamp(in.op.hi, 0, 255)), in.op.out));
      r.lo = in.op.lo;
      r.hi = in.op.hi;
      r.out = in.op.out;
      r.changed = true;
      break;
    case goldenOpMorph: {
      const g::Mask& m = *r.metal;
      switch (in.op.morph) {
        case morphOpen: r.metal = Share(g::Open(m, in.op.n)); break;
        case morphClose: r.metal = Share(g::Close(m, in.op.n)); break;
        case morphErode: r.metal = Share(g::Erode(m, in.op.n)); break;
        default: r.metal = Share(g::Dilate(m, in.op.n)); break;
      }
      r.changed = true;
      break;
    }
    case goldenOpAddShape:
      r.metal = Share(g::Add(*r.metal, in.op.shape, pic.Data, in.op.minGV));
      r.changed = true;
      break;
    case goldenOpEraseShape:
      r.metal = Share(g::Erase(*r.metal, in.op.shape));
      r.changed = true;
      break;
    case goldenOpArea: {
      auto m = g::AreaFilter(*r.metal, in.op.minArea, in.op.fill);
      if (!m) return common::Fail(m.error());
      r.metal = Share(std::move(*m));
      r.changed = true;
      break;
    }
    case goldenOpUndo:
      if (!in.snap || !in.snap->metal) return common::Fail(common::Error("golden: nothing to undo"));
      r.metal = in.snap->metal;
      r.lo = in.snap->lo;
      r.hi = in.snap->hi;
      r.out = in.snap->out;
      r.changed = r.restore = true;
      break;
    case goldenOpAddUserRegion:
      r.user = r.user.With(in.op.region);
      break;
    case goldenOpRemoveUserRegion: {
      const auto& list = r.user.Regions;
      const auto it = std::find(list.begin(), list.end(), in.op.region);
      if (it != list.end()) r.user = r.user.Without(it - list.begin());
      break;
    }
    case goldenOpClearUserRegions:
      r.user = in.op.all ? g::UserMask{} : r.user.WithoutTarget(in.op.target);
      break;
    case goldenOpInit:
    case goldenOpLoad:
    case goldenOpSave:
    case goldenOpDerive:
    case goldenOpChannel:
    case goldenOpView:
      break;
  }
  return {};
}

// A region edit that changed nothing ends the run with the board as it was.
bool regionsUnchanged(const goldenInput& in, goldenResult& r) {
  if (!RegionOp(in.op.kind)) return false;
  if (r.user.Regions.size() == in.user.Regions.size() && !r.changed) {
    r.user = in.user;
    r.msgKey.clear();
    return true;
  }
  r.userOnly = !r.changed;
  return false;
}

// The derived masks: only the regions again when nothing else moved, else all of them.
common::Status deriveMasks(const goldenInput& in, goldenResult& r) {
  if (r.userOnly && in.derived && in.derived->metalPadded && in.derived->srAuto) {
    auto d = goldenDeriveUser(*in.derived, r.user);
    if (!d) return common::Fail(d.error());
    r.derived = std::move(*d);
  }
  if (!r.derived && (r.changed || RegionOp(in.op.kind) || in.op.kind == goldenOpDerive || !in.derived)) {
    auto d = goldenDerive(r.metal, r.geo, r.padding, r.srInset, r.user);
    if (!d) return common::Fail(d.error());
    r.derived = std::move(*d);
  }
  return {};
}

void packPicture(const goldenInput& in, goldenResult& r) {
  if (!in.wantPic) return;
  const DerivedPtr d = r.derived ? DerivedPtr(r.derived) : in.derived;
  r.pic = PackGolden(r.src.get(), r.metal.get(), d ? d->metalInspect.get() : nullptr, d ? d->sr.get() : nullptr,
                     in.view);
}

}  // namespace

common::Result<goldenResult> goldenRun(const goldenInput& in) {
  const ScenePtr& scene = in.scene;
  if (!scene || scene->W <= 0 || scene->H <= 0) return common::Fail(common::Error("golden: no model"));
  const goldenOpKind kind = in.op.kind;
  goldenResult r = startResult(in);
  auto saved = readSaved(in, r);
  if (!saved) return common::Fail(saved.error());
  if (auto st = prepareSource(in, saved->has_value(), r); !st) return common::Fail(st.error());
  if (kind == goldenOpSave) {
    if (auto st = saveBoard(in, r); !st) return common::Fail(st.error());
    return r;
  }
  if (*saved) takeSaved(**saved, r);
  else if (auto st = editMask(in, r); !st) return common::Fail(st.error());
  if (regionsUnchanged(in, r)) return r;
  if (auto st = deriveMasks(in, r); !st) return common::Fail(st.error());
  packPicture(in, r);
  return r;
}

}  // namespace quev::app::golden
