// The result of an inspection: defects, counts and per-material statistics.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "inspect/input.hpp"
#include "inspect/params.hpp"

namespace quev::inspect {

struct Defect {
  inspect::Material Material = inspect::Material::Base;
  inspect::Polarity Polarity = inspect::Polarity::Bright;
  int64_t Area = 0;
  Rect BBox;
  double CentroidX = 0, CentroidY = 0;
  uint8_t PeakGV = 0;
  double Excess = 0;  // how far the worst pixel lies beyond its rule's limit, in grey levels
  double MeanGV = 0;
  uint8_t Rules = 0;

  bool operator==(const Defect&) const = default;
};

struct MaterialStats {
  int64_t Pixels = 0;
  double Mean = 0;
  double Std = 0;
  uint8_t Min = 0;
  uint8_t Max = 0;
  int64_t Bright = 0;
  int64_t Dark = 0;
  int64_t Tiles = 0;
  double TileMeanMin = 0;
  double TileMeanMax = 0;

  bool operator==(const MaterialStats&) const = default;
};

struct Report {
  std::vector<Defect> Defects;  // larger area first, then smaller top, then smaller left
  int64_t Filtered = 0;         // flagged groups dropped as too small
  int64_t FlaggedPixels = 0;    // before the size filter
  int64_t EdgeIgnored = 0;      // excluded pixels: boundary band plus skipped
  std::array<MaterialStats, kMaterials> PerMaterial{};

  bool operator==(const Report&) const = default;
};

}  // namespace quev::inspect
