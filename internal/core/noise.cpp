// Sensor noise in pixel order from one generator.
#include "core/noise.hpp"

#include <algorithm>
#include <cmath>

#include "core/gaussian_pass.hpp"
#include "core/pixel_round.hpp"

namespace quev::core {

GrayImage AddSensorNoise(const GrayImage& image, const SensorNoise& n) {
  GrayImage out = image.Clone();
  if (n.ReadSigma <= 0 && n.ShotGain <= 0) return out;
  const double read2 = n.ReadSigma * n.ReadSigma;
  const double shot = n.ShotGain;
  uint8_t* px = out.Data.data();
  detail::GaussianPass(n.Seed, out.Data.size(), [&](size_t begin, size_t end, const double* g) {
    detail::NoisyBytes(px + begin, g, end - begin, shot, read2, px + begin);
  });
  return out;
}

}  // namespace quev::core
