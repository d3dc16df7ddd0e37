// Seeded batches of random spots and lines, and tiny bright spots well inside sr areas.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/strokes.hpp"

namespace quev::core {

enum RandomKind : uint8_t { RandomBright = 0, RandomDark = 1, RandomMixedKind = 2 };
enum RandomShape : uint8_t { RandomSpot = 0, RandomLine = 1, RandomMixedShape = 2 };

struct RandomDefectOptions {
  int64_t Count = 0;
  uint32_t Seed = 0;  // defect number i gets the grain seed Seed * 1000 + i
  int64_t Width = 0;
  int64_t Height = 0;
  RandomKind Kind = RandomBright;
  RandomShape Shape = RandomSpot;
  double RadiusMin = 0;
  double RadiusMax = 0;
  double ValueMin = 0;
  double ValueMax = 0;
  DefectAmplitude Amplitude = AmplitudeAbsolute;
  DefectProfile Profile = ProfileLinear;
  double Softness = 0;
  double Grain = 0;
  double LineMax = 0;
  std::span<const uint8_t> Material;  // empty: none; else it must hold Width x Height entries
  std::vector<uint8_t> Allowed;  // centre materials; empty: anywhere
  bool HasColor = false;
  std::array<double, 3> Color{};
};

// Attempts per wanted defect before generation gives up.
inline constexpr int64_t kRandomDefectAttempts = 50;

std::vector<DefectStroke> GenerateRandomDefects(const RandomDefectOptions& opts);

// True when the square of half-side r about (x, y) lies inside the image and is all material m.
bool InteriorMaterial(std::span<const uint8_t> map, int64_t width, int64_t height, int64_t x, int64_t y, int64_t r,
                      uint8_t m);

// Margin the built-in scenario and the defect page use.
inline constexpr int64_t kTinyDefectMargin = 6;

std::vector<DefectStroke> DefaultTinyDefects(std::span<const uint8_t> map, int64_t width, int64_t height,
                                             int64_t count, uint32_t seed, int64_t margin);

}  // namespace quev::core
