// The source picture, design registration, automatic Metal mask and SR refinement.
#include "app/golden/golden_refine.hpp"

#include <algorithm>
#include <cmath>

#include "core/defect_pair.hpp"
#include "core/material.hpp"
#include "core/templates.hpp"
#include "golden/area_filter.hpp"
#include "golden/derived.hpp"
#include "golden/morph.hpp"

namespace quev::app::golden {
namespace {

namespace g = quev::golden;

constexpr int kCoreErode = 8;
constexpr int64_t kMinCore = 100;
constexpr double kMinHalfWidth = 6;
constexpr int kGrow = 10;
constexpr int64_t kMinBlob = 64;

using g::Share;
MaskPtr Copy(const MaskPtr& m) { return m ? Share(*m) : nullptr; }

bool FitsPicture(const MaskPtr& m, const core::GrayImage& pic) {
  return m && m->Valid() && m->W == pic.Width && m->H == pic.Height;
}

int refineClamp(int v) { return std::clamp(v, 0, 255); }
int refineRound(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

ImagePtr goldenSourceImage(const ScenePtr& scene, int channel, const core::LightSetting& light,
                           const core::SensorNoise& noise) {
  if (!scene) return nullptr;
  return std::make_shared<const core::GrayImage>(
      core::RenderGoodSample(scene->Light, light, channel, core::GoodSampleNoise(noise)));
}

common::Result<GeometryPtr> goldenBuildGeometry(const ScenePtr& scene, const ImagePtr& picture) {
  if (!scene) return common::Fail(common::Error("golden: no scene"));
  if (!picture) return common::Fail(common::Error("golden: no reference picture"));
  if (scene->W <= 0 || scene->H <= 0)
    return common::Fail(common::Errorf("golden: invalid scene size {}x{}", scene->W, scene->H));
  if (picture->Width != scene->W || picture->Height != scene->H)
    return common::Fail(common::Errorf("golden: reference size {}x{} does not match design {}x{}", picture->Width,
                                       picture->Height, scene->W, scene->H));
  auto design = core::DesignTemplate(scene->Material, *picture, kGoldenWorkScale);
  if (!design) return common::Fail(design.error());

  auto geo = std::make_shared<goldenGeometry>();
  geo->scene = scene;
  std::optional<std::vector<uint8_t>> warped;
  if (design->Info.Registered) {
    geo->registered = true;
    geo->fit = design->Info.Fit;
    warped = core::WarpMaterialToReference(scene->Material, scene->W, scene->H, kGoldenWorkScale, geo->fit);
  }
  geo->reg = warped ? std::make_shared<const std::vector<uint8_t>>(std::move(*warped))
                    : std::shared_ptr<const std::vector<uint8_t>>(scene, &scene->Material);
  geo->srReal = Share(g::MaskFromMaterial(*geo->reg, scene->W, scene->H, core::kMaterialSR));
  geo->srPic = goldenSnapSR(picture, geo->srReal);
  geo->metalReal = Share(g::MaskFromMaterial(*geo->reg, scene->W, scene->H, core::kMaterialMetal));
  return GeometryPtr(std::move(geo));
}

autoMetal goldenAutoMetal(const ImagePtr& picture, const GeometryPtr& geo) {
  autoMetal r;
  if (!picture) {
    r.mask = Share(g::NewMask(0, 0));
    return r;
  }
  const core::GrayImage& pic = *picture;
  if (geo && FitsPicture(geo->metalReal, pic) && FitsPicture(geo->srReal, pic)) {
    const maskMean metal = goldenMaskMean(pic.Data, pic.Width, pic.Height, geo->metalReal.get());
    const maskMean sr = goldenMaskMean(pic.Data, pic.Width, pic.Height, geo->srReal.get());
    const g::AutoThreshold t =
        g::AutoRange(pic.Data, pic.Width, pic.Height, geo->metalReal.get(), geo->srReal.get());
    if (t.Found && metal.found && sr.found) {
      if (metal.mean >= sr.mean) {
        r.lo = t.Value;
        r.hi = 255;
      } else {
        r.lo = 0;
        r.hi = std::max(t.Value - 1, 0);
      }
      r.out = false;
      r.mask = Share(g::Open(g::Threshold(pic.Data, pic.Width, pic.Height, static_cast<uint8_t>(r.lo),
                                          static_cast<uint8_t>(r.hi), false),
                             1));
      r.fallback = false;
      return r;
    }
  }
  r.mask = geo && geo->metalReal ? Copy(geo->metalReal) : Share(g::NewMask(pic.Width, pic.Height));
  return r;
}

maskMean goldenMaskMean(std::span<const uint8_t> data, int64_t w, int64_t h, const g::Mask* mask) {
  if (!mask || !mask->Valid() || w < 0 || h < 0 || static_cast<int64_t>(data.size()) < w * h) return {};
  const int64_t n = std::min<int64_t>(w * h, static_cast<int64_t>(mask->Pix.size()));
  uint64_t sum = 0;
  int64_t count = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (!mask->Pix[static_cast<size_t>(i)]) continue;
    sum += data[static_cast<size_t>(i)];
    ++count;
  }
  if (count == 0) return {};
  return {true, static_cast<double>(sum) / static_cast<double>(count)};
}

MaskPtr goldenSnapSR(const ImagePtr& picture, const MaskPtr& design) {
  if (!design) return nullptr;
  const MaskPtr refined = goldenRefineSR(picture, design);
  const std::optional<g::Mask> kept = g::And(design.get(), refined.get());
  if (kept && 10 * kept->Count() >= 7 * design->Count()) return Share(std::move(*kept));
  return Copy(design);
}

MaskPtr goldenRefineSR(const ImagePtr& picture, const MaskPtr& design) {
  if (!design) return nullptr;
  if (!picture || !FitsPicture(design, *picture)) return Copy(design);
  const core::GrayImage& pic = *picture;
  const g::Mask core = g::Erode(*design, kCoreErode);
  if (core.Count() < kMinCore) return Copy(design);
  const refineStat st = refineStats(pic.Data, pic.Width, pic.Height, core);
  const double half = std::max(4 * st.std, kMinHalfWidth);
  const int lo = refineClamp(refineRound(st.mean - half));
  const int hi = refineClamp(refineRound(st.mean + half));
  const g::Mask band = g::Threshold(pic.Data, pic.Width, pic.Height, static_cast<uint8_t>(std::min(lo, hi)),
                                    static_cast<uint8_t>(std::max(lo, hi)), false);
  const g::Mask grown = g::Dilate(*design, kGrow);
  const std::optional<g::Mask> near = g::And(band, grown);
  auto candidate = g::AreaFilter(g::Open(*near, 1), kMinBlob, true);
  if (!candidate) return Copy(design);
  const int64_t d = design->Count(), c = candidate->Count();
  if (d > 0 && 10 * c >= 7 * d && 13 * d >= 10 * c) return Share(std::move(*candidate));
  return Copy(design);
}

refineStat refineStats(std::span<const uint8_t> data, int64_t w, int64_t h, const g::Mask& mask) {
  const int64_t n = std::min({w * h, static_cast<int64_t>(data.size()), static_cast<int64_t>(mask.Pix.size())});
  double sum = 0, sq = 0;
  int64_t count = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (!mask.Pix[static_cast<size_t>(i)]) continue;
    const double v = data[static_cast<size_t>(i)];
    sum += v;
    sq += v * v;
    ++count;
  }
  if (count == 0) return {};
  const double mean = sum / static_cast<double>(count);
  const double var = std::max(sq / static_cast<double>(count) - mean * mean, 0.0);
  return {mean, std::sqrt(var)};
}

}  // namespace quev::app::golden
