// Golden and test renders of one channel: scene edits, defect strokes, warp and sensor noise.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gray.hpp"
#include "core/light.hpp"
#include "core/noise.hpp"
#include "core/strokes.hpp"
#include "core/warp.hpp"

namespace quev::core {

struct DefectPair {
  GrayImage Golden;
  GrayImage Test;
};

// A new scene with the strokes' material and texture edits applied in order.
LightScene PaintScene(const LightScene& scene, const std::vector<SceneStroke>& strokes);

// The golden image never carries edits, defects or noise; strokes compound unrounded.
DefectPair RenderDefectPair(const LightScene& scene, const LightSetting& light, int channel,
                            const std::vector<SceneStroke>& sceneStrokes, const std::vector<DefectStroke>& strokes,
                            double readSigma, double shotGain, uint32_t noiseSeed);

// Both images warped by the warp's geometry alike; only the test gets noise.
DefectPair RenderDefectPairWarped(const LightScene& scene, const LightSetting& light, int channel,
                                  const std::vector<SceneStroke>& sceneStrokes,
                                  const std::vector<DefectStroke>& strokes, const SensorNoise& noise,
                                  const WarpParams& warp);

// A defect-free, unwarped render with noise.
GrayImage RenderGoodSample(const LightScene& scene, const LightSetting& light, int channel, const SensorNoise& noise);

// The noise of a capture's good image: Seed + 1000 (wrapping).
inline SensorNoise GoodSampleNoise(SensorNoise n) {
  n.Seed += 1000u;
  return n;
}

}  // namespace quev::core
