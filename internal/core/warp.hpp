// A capture's misalignment and imaging faults, its point mapping, resampling and limits.
#pragma once

#include <cstdint>
#include <vector>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/similarity.hpp"

namespace quev::core {

// A rectangle painted with a fixed grey value.
struct Occlusion {
  double X = 0, Y = 0, W = 0, H = 0;
  double Value = 0;
  bool operator==(const Occlusion&) const = default;
};

// Default-constructed it is the identity warp (Scale 1, Gain 1, all else 0). Tx..BendWavelength
// are the geometric part, the rest photometric.
struct WarpParams {
  double Tx = 0;
  double Ty = 0;
  double ThetaDeg = 0;
  double Scale = 1;  // 0 in a stored warp means "not set" and counts as 1 in Geometry()
  double ShearX = 0;
  double ShearY = 0;
  double TiltX = 0;
  double TiltY = 0;
  double BendAmplitude = 0;
  double BendWavelength = 0;
  double BlurSigma = 0;
  double NoiseSigma = 0;
  double Gain = 1;
  double Offset = 0;
  double Gradient = 0;
  std::vector<Occlusion> Occlusions{};

  // The photometric fields are not looked at.
  bool GeometryIdentity() const;
  // Only the geometric part, with Scale 0 made 1 and an inactive bend cleared.
  WarpParams Geometry() const;
  bool operator==(const WarpParams&) const = default;
};

// Limits of a capture's warp.
inline constexpr double kWarpMaxOffset = 2000;
inline constexpr double kWarpMaxRotation = 15;
inline constexpr double kWarpMinScale = 0.8;
inline constexpr double kWarpMaxScale = 1.2;
inline constexpr double kWarpMaxShear = 0.2;
inline constexpr double kWarpMaxTilt = 0.5;
inline constexpr double kWarpMaxTiltSum = 0.9;
inline constexpr double kWarpMaxBend = 200;
inline constexpr double kWarpMinBendWavelength = 50;

struct UnwarpResult {
  double X = 0;
  double Y = 0;
  bool Valid = false;
};

// Where a design point lies in the warped capture (about the image centre).
Point WarpPoint(const WarpParams& p, int64_t width, int64_t height, double x, double y);
// The exact inverse of WarpPoint; invalid beyond the tilt horizon or for a singular warp.
UnwarpResult UnwarpPoint(const WarpParams& p, int64_t width, int64_t height, double x, double y);

// Value of output pixel (x, y) before occlusions and rounding.
double warpSample(const GrayImage& image, const WarpParams& p, int64_t x, int64_t y, int64_t width, int64_t height,
                  double cx);

// Resample, gain and gradient, offset, occlusions, rounding, blur, noise (from noiseSeed).
GrayImage ApplyWarp(const GrayImage& image, const WarpParams& p, uint32_t noiseSeed);

// The shift, rotation and scale of a warp as a transform of absolute coordinates.
Similarity WarpToSimilarity(const WarpParams& p, int64_t width, int64_t height);

// The first broken limit, in a fixed order, or success.
common::Status ValidateCaptureWarp(const WarpParams& p);

// Tx 14, Ty -10, ThetaDeg 0.3: the warp of the built-in capture scenario.
WarpParams DefaultCaptureWarp();

}  // namespace quev::core
