// Small deterministic scenes and images shared by the rendering tests.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gray.hpp"
#include "core/light.hpp"

namespace quev::core::testing {

inline GrayImage NoiseImage(int64_t w, int64_t h, uint32_t seed) {
  GrayImage img(w, h);
  uint32_t s = seed;
  for (auto& v : img.Data) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(s >> 24);
  }
  return img;
}

// A scene with all four materials in blocks and a texture around 1.
inline LightScene BlockScene(int64_t w, int64_t h) {
  LightScene sc;
  sc.Width = w;
  sc.Height = h;
  sc.Material.resize(static_cast<size_t>(w * h));
  sc.Texture.resize(static_cast<size_t>(w * h));
  uint32_t s = 7;
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y * w + x);
      sc.Material[i] = static_cast<uint8_t>(((x / 5) + (y / 3)) % 4);
      s = s * 1664525u + 1013904223u;
      sc.Texture[i] = 0.5f + static_cast<float>(s >> 8) * 0x1p-24f;
    }
  return sc;
}

inline GrayImage Flat(int64_t w, int64_t h, uint8_t v) { return GrayImage(w, h, std::vector<uint8_t>(w * h, v)); }

}  // namespace quev::core::testing
