// Sensor noise: read noise plus signal-dependent shot noise, drawn in pixel order from a seed.
#pragma once

#include <cstdint>

#include "core/gray.hpp"

namespace quev::core {

struct SensorNoise {
  double ReadSigma = 0;  // grey levels, independent of the signal
  double ShotGain = 0;   // variance per grey level
  uint32_t Seed = 0;
  bool operator==(const SensorNoise&) const = default;
};

// A copy when both sigmas are 0 or less; otherwise one Gaussian per pixel in index order.
GrayImage AddSensorNoise(const GrayImage& image, const SensorNoise& noise);

}  // namespace quev::core
