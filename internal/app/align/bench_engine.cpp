// The alignment bench's engine seam: each call forwards to the vision engine.
#include "app/align/bench_engine.hpp"

#include "core/align.hpp"
#include "core/downsample.hpp"

namespace quev::app::align {

core::GrayImage benchEngine::RenderChannel(const core::LightScene& scene, const core::LightSetting& light,
                                           int channel) {
  return core::RenderChannel(scene, light, channel);
}

common::Result<core::GrayImage> benchEngine::DownsampleArea(const core::GrayImage& img, int64_t factor) {
  return core::DownsampleArea(img, factor);
}

common::Result<core::DesignTemplateResult> benchEngine::DesignTemplate(const std::vector<uint8_t>& material,
                                                                       const core::GrayImage& picture, int64_t factor) {
  return core::DesignTemplate(material, picture, factor);
}

core::GrayImage benchEngine::ApplyWarp(const core::GrayImage& img, const core::WarpParams& p, uint32_t seed) {
  return core::ApplyWarp(img, p, seed);
}

core::AlignReport benchEngine::AlignWithRois(const core::GrayImage& tpl, const core::GrayImage& input,
                                             const std::vector<core::AlignRoi>& rois, const core::AlignConfig& cfg,
                                             const core::Similarity& guess) {
  return core::AlignWithRois(tpl, input, rois, cfg, guess);
}

core::TruthComparison benchEngine::CompareToTruth(const std::optional<core::Similarity>& fit,
                                                  const core::WarpParams& truth,
                                                  const std::vector<core::AlignRoi>& rois, int64_t width,
                                                  int64_t height) {
  return core::CompareToTruth(fit, truth, rois, width, height);
}

std::vector<core::RoiDiagnosis> benchEngine::DiagnoseRois(const core::AlignReport& report,
                                                          const std::vector<core::AlignRoi>& rois,
                                                          const core::WarpParams& warp, int64_t width, int64_t height) {
  return core::DiagnoseRois(report, rois, warp, width, height);
}

core::Realigned benchEngine::RealignInput(const core::GrayImage& input, const std::vector<core::Rect>& excluded,
                                          const core::Similarity& fit) {
  return core::RealignInput(input, excluded, fit);
}

core::MeanDiff benchEngine::MeanAbsDiff(const core::GrayImage& a, const core::GrayImage& b,
                                        const common::Bytes* mask) {
  return core::MeanAbsDiff(a, b, mask);
}

core::ShiftCheck benchEngine::CheckRealigned(const core::GrayImage& tpl, const core::Realigned& re, int64_t factor) {
  return core::CheckRealigned(tpl, re, factor);
}

benchEngine& plainBenchEngine() {
  static benchEngine e;
  return e;
}

}  // namespace quev::app::align
