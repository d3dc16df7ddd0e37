// Sensor noise in pixel order from one generator.
#include "core/noise.hpp"

#include <algorithm>
#include <cmath>

#include "core/gaussian_pass.hpp"
#include "core/pixel_round.hpp"

namespace quev::core {

GrayImage AddSensorNoise(const GrayImage& image, const SensorNoise& n) {
  if (n.ReadSigma <= 0 && n.ShotGain <= 0) return image.Clone();
  // The pass writes every pixel the input has.
  GrayImage out(image.Width, image.Height, common::Bytes(image.Data.size(), common::kNoFill));
  const double read2 = n.ReadSigma * n.ReadSigma;
  const double shot = n.ShotGain;
  const uint8_t* in = image.Data.data();
  uint8_t* px = out.Data.data();
  detail::GaussianPass(n.Seed, image.Data.size(), [&](size_t begin, size_t end, const double* g) {
    detail::NoisyBytes(in + begin, g, end - begin, shot, read2, px + begin);
  });
  return out;
}

}  // namespace quev::core
