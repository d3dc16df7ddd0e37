// Product variation: three octaves of seeded value noise and a lattice grain per pixel.
#include "core/product.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "core/product_row.hpp"

namespace quev::core {
namespace {

struct MaterialConsts {
  double sigma = 0, grain = 0;
  double cell0 = 2, cell1 = 2, cell2 = 2;
};

using detail::kOctaveNorm;
using detail::kSqrt3;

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

namespace detail {

void ProductFinishScalar(const ProductFinish& f, const uint8_t* material, const double* octaves, float* texture,
                         int64_t from, int64_t n) {
  for (int64_t x = from; x < n; ++x) {
    const int m = material[x] & 3;
    double smooth = octaves[x] / kOctaveNorm * f.sigma[m] + 1;
    double grain = ((hashGrain(x, f.y, f.grainSeed) * 2 - 1) * kSqrt3) * f.grain[m];
    double v = (grain + smooth) * static_cast<double>(texture[x]);
    v = v < 0 ? 0 : (v > 4 ? 4 : v);
    texture[x] = static_cast<float>(v);
  }
}

}  // namespace detail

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

  const uint32_t seeds[3] = {seed0, seed1, seed2};
  // The x terms of valueNoise depend on the column and the cell size only: worked out once
  // per material and octave for the whole image.
  struct Column {
    int64_t ix;
    double wx;
  };
  std::vector<Column> columns(static_cast<size_t>(kMaterialCount * 3 * w));
  for (int m = 0; m < kMaterialCount; ++m) {
    const double cells[3] = {mc[m].cell0, mc[m].cell1, mc[m].cell2};
    for (int k = 0; k < 3; ++k) {
      Column* col = columns.data() + (m * 3 + k) * w;
      for (int64_t x = 0; x < w; ++x) {
        double gx = static_cast<double>(x) / cells[k];
        double flx = std::floor(gx);
        double sx = gx - flx;
        col[x] = {static_cast<int64_t>(flx), (sx * sx) * (3 - sx * 2)};
      }
    }
  }
  const bool avx2 = common::UseAvx2();
  common::ParallelBatches(scene.Height, 16, [&](int64_t y0, int64_t y1) {
    // valueNoise taken apart: per row the y terms of each material's three octaves, and per
    // octave the corner values of the current lattice cell, hashed again only when the pixel
    // enters a new cell. Every expression is the one valueNoise evaluates.
    struct Octave {
      double cell = 2, wy = 0;
      uint32_t seed = 0;
      int64_t iy = 0, ix = 0;
      bool have = false;
      double c00 = 0, c10 = 0, c01 = 0, c11 = 0;
    };
    Octave oct[kMaterialCount][3];
    std::vector<double> octaves(static_cast<size_t>(w));
    detail::ProductFinish fin;
    fin.grainSeed = g;
    for (int m = 0; m < kMaterialCount; ++m) {
      fin.sigma[m] = mc[m].sigma;
      fin.grain[m] = mc[m].grain;
    }
    for (int64_t y = y0; y < y1; ++y) {
      const double fy = static_cast<double>(y);
      for (int m = 0; m < kMaterialCount; ++m) {
        const double cells[3] = {mc[m].cell0, mc[m].cell1, mc[m].cell2};
        for (int k = 0; k < 3; ++k) {
          Octave& o = oct[m][k];
          o.cell = cells[k];
          o.seed = seeds[k];
          double gy = fy / o.cell;
          double fly = std::floor(gy);
          double sy = gy - fly;
          o.iy = static_cast<int64_t>(fly);
          o.wy = (sy * sy) * (3 - sy * 2);
          o.have = false;
        }
      }
      const uint8_t* mat = scene.Material.data() + y * w;
      float* tex = scene.Texture.data() + y * w;
      // First each pixel's octave sum, then the rest, which the vector path takes four at a time.
      for (int64_t x = 0; x < w; ++x) {
        const int m = mat[x] & 3;
        double n[3];
        for (int k = 0; k < 3; ++k) {
          Octave& o = oct[m][k];
          const Column& col = columns[static_cast<size_t>((m * 3 + k) * w + x)];
          if (!o.have || col.ix != o.ix) {
            o.ix = col.ix;
            o.have = true;
            o.c00 = hashGrain(col.ix, o.iy, o.seed) * 2 - 1;
            o.c10 = hashGrain(col.ix + 1, o.iy, o.seed) * 2 - 1;
            o.c01 = hashGrain(col.ix, o.iy + 1, o.seed) * 2 - 1;
            o.c11 = hashGrain(col.ix + 1, o.iy + 1, o.seed) * 2 - 1;
          }
          double top = (o.c10 - o.c00) * col.wx + o.c00;
          double bottom = (o.c11 - o.c01) * col.wx + o.c01;
          n[k] = o.wy * (bottom - top) + top;
        }
        octaves[static_cast<size_t>(x)] = (n[0] + 0.5 * n[1]) + 0.25 * n[2];
      }
      fin.y = y;
      const int64_t done = avx2 ? detail::ProductFinishAvx2(fin, mat, octaves.data(), tex, w) : 0;
      detail::ProductFinishScalar(fin, mat, octaves.data(), tex, done, w);
    }
  });
}

}  // namespace quev::core
