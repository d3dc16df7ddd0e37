// The engine's grey image value, its geometry records and the grey rounding rule.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/buffer.hpp"

namespace quev::core {

// Pixel (x, y) is Data[y * Width + x]; Data holds exactly Width * Height bytes.
struct GrayImage {
  int64_t Width = 0;
  int64_t Height = 0;
  common::Bytes Data;

  GrayImage() = default;
  // All pixels 0.
  GrayImage(int64_t w, int64_t h) : Width(w), Height(h), Data(static_cast<size_t>(w * h)) {}
  // Pixels unwritten: for an operation that writes every one of them.
  GrayImage(int64_t w, int64_t h, common::NoFill) : Width(w), Height(h), Data(static_cast<size_t>(w * h), common::kNoFill) {}
  GrayImage(int64_t w, int64_t h, common::Bytes data) : Width(w), Height(h), Data(std::move(data)) {}

  GrayImage Clone() const { return *this; }
  uint8_t GetPixel(int64_t x, int64_t y) const { return Data[static_cast<size_t>(y * Width + x)]; }
  bool Empty() const { return Width <= 0 || Height <= 0; }

  bool operator==(const GrayImage&) const = default;
};

struct Rect {
  double X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  double X = 0, Y = 0;
  bool operator==(const Point&) const = default;
};

// Not-a-number and infinities become 0; everything else is rounded half up and clamped.
inline uint8_t ClampByte(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::floor(v + 0.5);
  if (r <= 0) return 0;
  if (r >= 255) return 255;
  return static_cast<uint8_t>(r);
}

// Bilinear sample at (x, y); the flag is false (and the value 0) outside the image.
std::pair<double, bool> SampleBilinear(const GrayImage& img, double x, double y);

// Degrees to radians with the engine's fixed pi.
inline constexpr double kPi = 3.141592653589793;
inline double Radians(double deg) { return kPi * deg / 180.0; }

}  // namespace quev::core
