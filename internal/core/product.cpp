// Product variation: three octaves of seeded value noise and a lattice grain per pixel.
#include "core/product.hpp"

#include <algorithm>
#include <cmath>

#include "common/parallel.hpp"

namespace quev::core {
namespace {

struct MaterialConsts {
  double sigma = 0, grain = 0;
  double cell0 = 2, cell1 = 2, cell2 = 2;
};

// Used exactly as written: the normaliser of the octave sum and the square root of 3.
constexpr double kOctaveNorm = 0.4914812432840138;
constexpr double kSqrt3 = 1.7320508075688772;

}  // namespace

ProductOptions DefaultProductOptions() {
  ProductOptions o;
  o.Enabled = true;
  o.Seed = 1;
  o.Strength = 1;
  o.Materials = {{{0.03, 32, 0.02}, {0.1, 24, 0.06}, {0.04, 32, 0.03}, {0.04, 20, 0.03}}};
  return o;
}

double valueNoise(uint32_t seed, double x, double y, double cell) {
  double fx = x / cell, fy = y / cell;
  double flx = std::floor(fx), fly = std::floor(fy);
  auto ix = static_cast<int64_t>(flx), iy = static_cast<int64_t>(fly);
  double sx = fx - flx, sy = fy - fly;
  double wx = (sx * sx) * (3 - sx * 2);
  double wy = (sy * sy) * (3 - sy * 2);
  double c00 = hashGrain(ix, iy, seed) * 2 - 1;
  double c10 = hashGrain(ix + 1, iy, seed) * 2 - 1;
  double c01 = hashGrain(ix, iy + 1, seed) * 2 - 1;
  double c11 = hashGrain(ix + 1, iy + 1, seed) * 2 - 1;
  double top = (c10 - c00) * wx + c00;
  double bottom = (c11 - c01) * wx + c01;
  return wy * (bottom - top) + top;
}

void ApplyProductVariation(LightScene& scene, const ProductOptions& options) {
  if (!options.Enabled || !(options.Strength > 0)) return;
  std::array<MaterialConsts, kMaterialCount> mc;
  for (int m = 0; m < kMaterialCount; ++m) {
    const ProductMaterial& pm = options.Materials[m];
    double len = pm.Length < 2 ? 2 : pm.Length;
    mc[m].sigma = pm.Sigma * options.Strength;
    mc[m].grain = pm.Grain * options.Strength;
    mc[m].cell0 = std::max(2.0, len);
    mc[m].cell1 = std::max(2.0, 0.5 * len);
    mc[m].cell2 = std::max(2.0, 0.25 * len);
  }
  const uint32_t t = options.Seed * 7919u;
  const uint32_t seed0 = t + 17u, seed1 = t + 104746u, seed2 = t + 209475u;
  if (scene.Width <= 0 || scene.Height <= 0) return;
  const uint32_t g = options.Seed * 6151u + 99991u;
  const int64_t w = scene.Width;
  const size_t n = static_cast<size_t>(w * scene.Height);
  // A scene whose arrays do not match its size is left alone rather than read past its end.
  if (scene.Material.size() != n || scene.Texture.size() != n) return;

  common::ParallelRows(scene.Height, [&](int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* mat = scene.Material.data() + y * w;
      float* tex = scene.Texture.data() + y * w;
      const double fy = static_cast<double>(y);
      for (int64_t x = 0; x < w; ++x) {
        const MaterialConsts& c = mc[mat[x] & 3];
        const double fx = static_cast<double>(x);
        double oct0 = valueNoise(seed0, fx, fy, c.cell0);
        double oct1 = valueNoise(seed1, fx, fy, c.cell1);
        double oct2 = valueNoise(seed2, fx, fy, c.cell2);
        double smooth = ((oct0 + 0.5 * oct1) + 0.25 * oct2) / kOctaveNorm * c.sigma + 1;
        double grain = ((hashGrain(x, y, g) * 2 - 1) * kSqrt3) * c.grain;
        double f = (grain + smooth) * static_cast<double>(tex[x]);
        f = f < 0 ? 0 : (f > 4 ? 4 : f);
        tex[x] = static_cast<float>(f);
      }
    }
  });
}

}  // namespace quev::core
