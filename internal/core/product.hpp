// Virtual product variation: a seeded smooth noise field and grain on a scene's texture.
#pragma once

#include <array>
#include <cstdint>

#include "core/light.hpp"
#include "core/material.hpp"

namespace quev::core {

struct ProductMaterial {
  double Sigma = 0;   // strength of the smooth field
  double Length = 0;  // feature size in pixels; below 2 counts as 2
  double Grain = 0;   // strength of the per-pixel grain
  bool operator==(const ProductMaterial&) const = default;
};

struct ProductOptions {
  bool Enabled = false;
  uint32_t Seed = 0;
  double Strength = 0;  // factor on every Sigma and Grain; 0 or less: off
  std::array<ProductMaterial, kMaterialCount> Materials{};  // base, sr, open, metal
  bool operator==(const ProductOptions&) const = default;
};

ProductOptions DefaultProductOptions();

// Multiplies the scene's texture in place; pass a fresh scene, since variation compounds.
void ApplyProductVariation(LightScene& scene, const ProductOptions& options);

// Integer lattice hash in [0, 1).
inline double hashGrain(int64_t ix, int64_t iy, uint32_t seed) {
  uint32_t h = (static_cast<uint32_t>(ix) * 0x27D4EB2Du) ^ (static_cast<uint32_t>(iy) * 0x165667B1u) ^
               (seed * 0x9E3779B9u);
  h ^= h >> 15;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return static_cast<double>(h) * 0x1p-32;
}

// Smoothstep-interpolated lattice noise in [-1, 1).
double valueNoise(uint32_t seed, double x, double y, double cell);

}  // namespace quev::core
