// The engine calls of the alignment bench's jobs behind one narrow interface; tests wrap it to
// count the calls, the benchmark times the jobs' work against the bare calls.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/buffer.hpp"
#include "common/error.hpp"
#include "core/diagnose.hpp"
#include "core/gray.hpp"
#include "core/light.hpp"
#include "core/realign.hpp"
#include "core/roi.hpp"
#include "core/similarity.hpp"
#include "core/templates.hpp"
#include "core/verdict.hpp"
#include "core/warp.hpp"

namespace quev::app::align {

// Stateless; the workers of "align" and "align-view" call it.
class benchEngine {
 public:
  virtual ~benchEngine() = default;
  virtual core::GrayImage RenderChannel(const core::LightScene& scene, const core::LightSetting& light, int channel);
  virtual common::Result<core::GrayImage> DownsampleArea(const core::GrayImage& img, int64_t factor);
  virtual common::Result<core::DesignTemplateResult> DesignTemplate(const std::vector<uint8_t>& material,
                                                                    const core::GrayImage& picture, int64_t factor);
  virtual core::GrayImage ApplyWarp(const core::GrayImage& img, const core::WarpParams& p, uint32_t seed);
  virtual core::AlignReport AlignWithRois(const core::GrayImage& tpl, const core::GrayImage& input,
                                          const std::vector<core::AlignRoi>& rois, const core::AlignConfig& cfg,
                                          const core::Similarity& guess);
  virtual core::TruthComparison CompareToTruth(const std::optional<core::Similarity>& fit,
                                               const core::WarpParams& truth, const std::vector<core::AlignRoi>& rois,
                                               int64_t width, int64_t height);
  virtual std::vector<core::RoiDiagnosis> DiagnoseRois(const core::AlignReport& report,
                                                       const std::vector<core::AlignRoi>& rois,
                                                       const core::WarpParams& warp, int64_t width, int64_t height);
  virtual core::Realigned RealignInput(const core::GrayImage& input, const std::vector<core::Rect>& excluded,
                                       const core::Similarity& fit);
  virtual core::MeanDiff MeanAbsDiff(const core::GrayImage& a, const core::GrayImage& b,
                                     const common::Bytes* mask);
  virtual core::ShiftCheck CheckRealigned(const core::GrayImage& tpl, const core::Realigned& re, int64_t factor);
};

// The plain engine, shared by every page that was given none.
benchEngine& plainBenchEngine();

}  // namespace quev::app::align
