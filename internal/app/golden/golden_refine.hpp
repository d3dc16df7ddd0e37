// Sources of the golden board: the source picture, the design registration, the automatic
// Metal mask and the SR mask refined on the picture.
#pragma once

#include <cstdint>
#include <span>

#include "app/golden/golden_records.hpp"
#include "common/error.hpp"

namespace quev::app::golden {

// The design is registered to the picture at this working scale.
inline constexpr int64_t kGoldenWorkScale = 2;

// A defect-free good unit of the model in the channel with the good-sample noise; none without
// a model.
ImagePtr goldenSourceImage(const ScenePtr& scene, int channel, const core::LightSetting& light,
                           const core::SensorNoise& noise);

// The design registered to the picture at the working scale, with its design masks.
common::Result<GeometryPtr> goldenBuildGeometry(const ScenePtr& scene, const ImagePtr& picture);

struct autoMetal {
  int lo = 128, hi = 255;
  bool out = false;
  MaskPtr mask;
  bool fallback = true;
};

// A threshold between the design's Metal and SR classes on the picture, else the design Metal.
autoMetal goldenAutoMetal(const ImagePtr& picture, const GeometryPtr& geo);

struct maskMean {
  bool found = false;
  double mean = 0;
};
maskMean goldenMaskMean(std::span<const uint8_t> data, int64_t w, int64_t h, const quev::golden::Mask* mask);

// The refined SR kept inside the design SR when it keeps at least 70 % of it, else the design.
MaskPtr goldenSnapSR(const ImagePtr& picture, const MaskPtr& design);
// The SR area as the picture shows it around the design SR, or a copy of the design.
MaskPtr goldenRefineSR(const ImagePtr& picture, const MaskPtr& design);

struct refineStat {
  double mean = 0, std = 0;
};
refineStat refineStats(std::span<const uint8_t> data, int64_t w, int64_t h, const quev::golden::Mask& mask);

}  // namespace quev::app::golden
