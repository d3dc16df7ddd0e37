// Every vector path gives the bytes of the plain code, at each level this processor has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cpu.hpp"
#include "core/blur.hpp"
#include "core/light.hpp"
#include "core/ncc.hpp"
#include "core/ncc_grid.hpp"
#include "core/noise.hpp"
#include "core/product.hpp"
#include "core/realign.hpp"
#include "core/render_fixtures_test.hpp"
#include "core/warp.hpp"

namespace quev::core {
namespace {

using common::Isa;

struct Size { int64_t w, h; };
// 13x1 holds fewer pixels than one 16-byte load.
constexpr Size kSizes[] = {{1, 1}, {7, 3}, {13, 1}, {31, 17}, {1000, 1}, {1, 1000}, {1023, 769}, {2600, 1900}};

std::vector<Isa> VectorLevels() {
  std::vector<Isa> out;
  for (Isa l : {Isa::Avx2, Isa::Avx512})
    if (common::DetectedIsa() >= l) out.push_back(l);
  return out;
}

// Runs op once on the plain code and once at every vector level, and compares the bytes.
template <class Op>
void SameAtEveryLevel(const std::string& what, const Op& op) {
  for (const Size& s : kSizes) {
    const auto plain = [&] {
      common::ScopedIsa cap(Isa::Plain);
      return op(s);
    }();
    for (Isa l : VectorLevels()) {
      common::ScopedIsa cap(l);
      ASSERT_TRUE(op(s) == plain) << what << " " << s.w << "x" << s.h << " level " << static_cast<int>(l);
    }
  }
}

TEST(VectorPaths, BlurEqualsPlain) {
  for (double sigma : {0.7, 2.5}) {
    SameAtEveryLevel("blur " + std::to_string(sigma),
                     [&](Size s) { return GaussianBlur(testing::NoiseImage(s.w, s.h, 3), sigma); });
  }
}

// Two-level pictures blur to values at or next to a rounding step, where the vector path must
// take the plain sums: stripes of 0 and 1 give almost exactly one half everywhere.
TEST(VectorPaths, BlurNearRoundingStepsEqualsPlain) {
  const auto twoLevel = [](Size s, int kind) {
    GrayImage img(s.w, s.h);
    for (int64_t y = 0; y < s.h; ++y)
      for (int64_t x = 0; x < s.w; ++x) {
        const int64_t i = y * s.w + x;
        const bool on = kind == 0 ? x % 2 == 1 : kind == 1 ? (x + y) % 2 == 1 : (i * 2654435761u >> 7) % 3 == 0;
        img.Data[i] = static_cast<uint8_t>(on ? 101 : 100);
      }
    return img;
  };
  for (int kind : {0, 1, 2}) {
    for (double sigma : {0.7, 2.0}) {
      SameAtEveryLevel("two-level blur " + std::to_string(kind),
                       [&](Size s) { return GaussianBlur(twoLevel(s, kind), sigma); });
    }
  }
}

TEST(VectorPaths, RealignEqualsPlain) {
  for (const Similarity& fit : {Similarity{3.25, -2.5, 0.4, 1.01}, Similarity{-0.5, 0.75, -1.5, 0.97}}) {
    SameAtEveryLevel("realign", [&](Size s) {
      Realigned r = RealignInput(testing::NoiseImage(s.w, s.h, 5), {}, fit);
      return std::pair{r.Image, r.Valid};
    });
  }
}

TEST(VectorPaths, WarpResampleEqualsPlain) {
  WarpParams geo;
  geo.Tx = 4.5;
  geo.Ty = -3.25;
  geo.ThetaDeg = 0.7;
  geo.Scale = 1.03;
  WarpParams lit = geo;
  lit.Gain = 1.1;
  lit.Offset = -4;
  lit.Gradient = 0.05;
  WarpParams tilt = geo;
  tilt.TiltX = 0.2;
  tilt.TiltY = -0.15;
  WarpParams bend = geo;
  bend.BendAmplitude = 12;
  bend.BendWavelength = 90;
  WarpParams unit;  // the source rows skip the division by the determinant
  unit.Tx = 2.5;
  unit.BendAmplitude = 3;
  unit.BendWavelength = 60;
  WarpParams shift;  // whole pixels: points fall on the last column and row exactly
  shift.Tx = -1;
  shift.Ty = -1;
  for (const WarpParams& p : {geo, lit, tilt, bend, unit, shift}) {
    SameAtEveryLevel("warp", [&](Size s) { return ApplyWarp(testing::NoiseImage(s.w, s.h, 9), p, 0); });
  }
}

TEST(VectorPaths, SensorNoiseEqualsPlain) {
  for (const SensorNoise& n : {SensorNoise{2.5, 0, 7}, SensorNoise{1.5, 0.08, 8}}) {
    SameAtEveryLevel("noise", [&](Size s) { return AddSensorNoise(testing::NoiseImage(s.w, s.h, 4), n); });
  }
}

TEST(VectorPaths, RenderEqualsPlain) {
  SameAtEveryLevel("render", [](Size s) {
    return RenderChannel(testing::BlockScene(s.w, s.h), DefaultCaptureLight(), CameraGreen);
  });
}

// Every material on every row, values above 3 in the map, textures past both clamps, and a
// second seed and strength.
TEST(VectorPaths, ProductVariationEqualsPlain) {
  for (uint32_t seed : {1u, 977u}) {
    SameAtEveryLevel("product variation seed " + std::to_string(seed), [&](Size s) {
      const GrayImage img = testing::NoiseImage(s.w, s.h, seed);
      LightScene scene;
      scene.Width = s.w;
      scene.Height = s.h;
      for (uint8_t v : img.Data) {
        scene.Material.push_back(static_cast<uint8_t>(v % 7));
        scene.Texture.push_back(static_cast<float>(v) / 60.f - 0.2f);
      }
      ProductOptions o = DefaultProductOptions();
      o.Seed = seed;
      o.Strength = seed == 1 ? 1 : 7.5;
      ApplyProductVariation(scene, o);
      return scene.Texture;
    });
  }
}

TEST(VectorPaths, NccGridEqualsPlain) {
  SameAtEveryLevel("ncc", [](Size s) {
    const GrayImage img = testing::NoiseImage(s.w, s.h, 11);
    const int64_t tw = std::min<int64_t>(s.w, 24), th = std::min<int64_t>(s.h, 20);
    NccTemplate t(img, s.w - tw, s.h - th, tw, th);
    std::vector<double> grid(15 * 13);
    ScoreGrid(img, t, -7, -6, 15, 13, 0.3, grid.data());
    return grid;
  });
}

}  // namespace
}  // namespace quev::core
