// The engine calls of the defect page's jobs, behind one narrow interface that forwards to the
// vision engine and the display packers; tests wrap it to count and steer the calls.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/error.hpp"
#include "core/capture_align.hpp"
#include "core/defect_pair.hpp"
#include "core/gray.hpp"
#include "core/light.hpp"
#include "core/roi.hpp"
#include "inspect/input.hpp"
#include "inspect/learn.hpp"
#include "inspect/probe.hpp"
#include "inspect/params.hpp"
#include "inspect/report.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::defect {

struct tintSpec;

// The inputs of the synthetic capture's render, copied on the UI thread.
struct synthInputs {
  core::LightSetting light;
  int channel = 0;
  core::SensorNoise noise;
  core::WarpParams warp;
  std::vector<core::SceneStroke> sceneStrokes;
  std::vector<core::DefectStroke> gvStrokes;
};

// Stateless; the jobs call it from their workers.
class runEngine {
 public:
  virtual ~runEngine() = default;
  virtual core::DefectPair RenderPair(const core::LightScene& scene, const core::LightSetting& light, int channel,
                                      const std::vector<core::SceneStroke>& sceneStrokes,
                                      const std::vector<core::DefectStroke>& strokes, const core::SensorNoise& noise,
                                      const core::WarpParams& warp);
  virtual core::GrayImage RenderChannel(const core::LightScene& scene, const core::LightSetting& light, int channel);
  // The template painted from the golden board's classes, or from the model's materials.
  virtual common::Result<core::GrayImage> PaintedTemplate(const std::vector<uint8_t>& classes,
                                                          const core::GrayImage& design, int64_t scale);
  virtual common::Result<core::GrayImage> DesignTemplate(const std::vector<uint8_t>& material,
                                                         const core::GrayImage& design, int64_t scale);
  virtual common::Result<core::CaptureAlignment> AlignCapture(const core::GrayImage& tpl,
                                                              const core::GrayImage& capture,
                                                              const std::vector<core::AlignRoi>& rois, int64_t scale,
                                                              const core::AlignConfig& cfg);
  virtual core::GrayImage GoodSample(const core::LightScene& scene, const core::LightSetting& light, int channel,
                                     const core::SensorNoise& noise);
  virtual common::Result<inspect::Params> Learn(const inspect::ImageView& img, const inspect::RegionsView& reg,
                                                const inspect::Params& params, double k);
  virtual common::Result<inspect::Report> Inspect(const inspect::ImageView& img, const inspect::RegionsView& reg,
                                                  const inspect::Params& params);
  virtual common::Result<inspect::ProbeReport> Probe(const inspect::ImageView& img, const inspect::Rect& box,
                                                     const inspect::RegionsView& reg, const inspect::Params& params,
                                                     const inspect::Report& report);
  // Opaque RGBA from the shared pool.
  virtual ui::RGBABuffer PackGray(const core::GrayImage& img);
  virtual ui::RGBABuffer PackSignedDiff(const core::GrayImage& a, const core::GrayImage& b);
  virtual ui::RGBABuffer PackTint(const core::GrayImage& img, const tintSpec& tint);

  // The golden and test images of the synthetic capture.
  core::DefectPair RenderPair(const core::LightScene& scene, const synthInputs& in) {
    return RenderPair(scene, in.light, in.channel, in.sceneStrokes, in.gvStrokes, in.noise, in.warp);
  }
};

}  // namespace quev::app::defect
