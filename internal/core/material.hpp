// Material values of a material map, the map built from layer images, and per-material grey statistics.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/error.hpp"
#include "core/gray.hpp"

namespace quev::core {

// Bytes of a material map.
inline constexpr uint8_t kMaterialBase = 0;
inline constexpr uint8_t kMaterialSR = 1;
inline constexpr uint8_t kMaterialOpen = 2;
inline constexpr uint8_t kMaterialMetal = 3;
inline constexpr int kMaterialCount = 4;

// Layer threshold the model loader uses.
inline constexpr uint8_t kDefaultLayerThreshold = 128;

struct MaterialStat {
  int64_t Count = 0;
  double Mean = 0;
  double Std = 0;
  bool operator==(const MaterialStat&) const = default;
};

// Indexed by material value: base, sr, open, metal.
using MaterialStatSet = std::array<MaterialStat, kMaterialCount>;

// Per pixel: metal if metal >= t, else open if open >= t, else sr if sr >= t, else base.
common::Result<std::vector<uint8_t>> BuildMaterialMap(const GrayImage& metal, const GrayImage& sr,
                                                      const GrayImage& open, uint8_t threshold);

// Count, mean and population deviation of the median's grey values per material.
common::Result<MaterialStatSet> MaterialStats(const GrayImage& median, const std::vector<uint8_t>& material);

// The material map of the layers and the median's statistics under it, in one pass over the rows.
struct MaterialLayers {
  std::vector<uint8_t> Map;
  MaterialStatSet Stats;
};
common::Result<MaterialLayers> BuildMaterialLayers(const GrayImage& metal, const GrayImage& sr, const GrayImage& open,
                                                   const GrayImage& median, uint8_t threshold);

}  // namespace quev::core
