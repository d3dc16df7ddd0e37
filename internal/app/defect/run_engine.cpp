// The defect page's engine calls, forwarded unchanged.
#include "app/defect/run_engine.hpp"

#include "app/defect/focus_tint.hpp"
#include "core/light.hpp"
#include "core/templates.hpp"
#include "inspect/inspect.hpp"
#include "ui/pack.hpp"

namespace quev::app::defect {

core::DefectPair runEngine::RenderPair(const core::LightScene& scene, const core::LightSetting& light, int channel,
                                       const std::vector<core::SceneStroke>& sceneStrokes,
                                       const std::vector<core::DefectStroke>& strokes, const core::SensorNoise& noise,
                                       const core::WarpParams& warp) {
  return core::RenderDefectPairWarped(scene, light, channel, sceneStrokes, strokes, noise, warp);
}

core::GrayImage runEngine::RenderChannel(const core::LightScene& scene, const core::LightSetting& light, int channel) {
  return core::RenderChannel(scene, light, channel);
}

common::Result<core::GrayImage> runEngine::PaintedTemplate(const std::vector<uint8_t>& classes,
                                                           const core::GrayImage& design, int64_t scale) {
  return core::PaintedTemplate(classes, design, scale);
}

common::Result<core::GrayImage> runEngine::DesignTemplate(const std::vector<uint8_t>& material,
                                                          const core::GrayImage& design, int64_t scale) {
  auto r = core::DesignTemplate(material, design, scale);
  if (!r) return common::Fail(r.error());
  return std::move(r->Image);
}

common::Result<core::CaptureAlignment> runEngine::AlignCapture(const core::GrayImage& tpl,
                                                               const core::GrayImage& capture,
                                                               const std::vector<core::AlignRoi>& rois, int64_t scale,
                                                               const core::AlignConfig& cfg) {
  return core::AlignCapture(tpl, capture, rois, scale, cfg);
}

core::GrayImage runEngine::GoodSample(const core::LightScene& scene, const core::LightSetting& light, int channel,
                                      const core::SensorNoise& noise) {
  return core::RenderGoodSample(scene, light, channel, noise);
}

common::Result<inspect::Params> runEngine::Learn(const inspect::ImageView& img, const inspect::RegionsView& reg,
                                                 const inspect::Params& params, double k) {
  return inspect::Learn(img, reg, params, k);
}

common::Result<inspect::Report> runEngine::Inspect(const inspect::ImageView& img, const inspect::RegionsView& reg,
                                                   const inspect::Params& params) {
  return inspect::Inspect(img, reg, params);
}

common::Result<inspect::ProbeReport> runEngine::Probe(const inspect::ImageView& img, const inspect::Rect& box,
                                                      const inspect::RegionsView& reg, const inspect::Params& params,
                                                      const inspect::Report& report) {
  return inspect::ProbeRect(img, box.X, box.Y, box.W, box.H, reg, params, report);
}

ui::RGBABuffer runEngine::PackGray(const core::GrayImage& img) { return ui::PackGray(img); }

ui::RGBABuffer runEngine::PackSignedDiff(const core::GrayImage& a, const core::GrayImage& b) {
  return ui::PackSignedDiff(a, b);
}

ui::RGBABuffer runEngine::PackTint(const core::GrayImage& img, const tintSpec& tint) { return pack(tint, img); }

}  // namespace quev::app::defect
