// Seeded random spot and line batches, and tiny bright spots deep inside sr areas.
#include "core/random_defects.hpp"

#include <algorithm>
#include <cmath>

#include "core/material.hpp"
#include "core/rng.hpp"

namespace quev::core {
namespace {

int64_t Nearest(double v, int64_t size) {
  double r = std::round(v);  // halves away from zero
  r = std::clamp(r, 0.0, static_cast<double>(size - 1));
  return static_cast<int64_t>(r);
}

}  // namespace

std::vector<DefectStroke> GenerateRandomDefects(const RandomDefectOptions& o) {
  std::vector<DefectStroke> out;
  const int64_t count = std::min(o.Count, kMaxRandomDefects);
  if (count <= 0) return out;
  bool allowed[256] = {};
  for (uint8_t m : o.Allowed) allowed[m] = true;
  const bool restrict = !o.Allowed.empty() && !o.Material.empty();
  // A map that does not cover the image allows no centre rather than being read past its end.
  const bool mapFits = o.Width > 0 && o.Height > 0 && o.Material.size() == static_cast<size_t>(o.Width * o.Height);
  Rng rng(o.Seed);
  const double w1 = static_cast<double>(o.Width - 1), h1 = static_cast<double>(o.Height - 1);
  int64_t attempts = count * kRandomDefectAttempts;
  int64_t made = 0;
  while (made < count && attempts > 0) {
    --attempts;
    const double r = o.RadiusMin + (o.RadiusMax - o.RadiusMin) * rng.Uniform();
    const double m = std::ceil(r);
    // Also stops on a radius that is not a number.
    if (!(m <= w1 - m) || !(m <= h1 - m)) break;
    const double x = ((w1 - m) - m) * rng.Uniform() + m;
    const double y = ((h1 - m) - m) * rng.Uniform() + m;
    if (restrict) {
      if (!mapFits) continue;
      const int64_t px = Nearest(x, o.Width), py = Nearest(y, o.Height);
      if (!allowed[o.Material[static_cast<size_t>(py * o.Width + px)]]) continue;
    }
    const bool dark = o.Kind == RandomMixedKind ? rng.Uniform() >= 0.5 : o.Kind == RandomDark;
    const bool line = o.Shape == RandomMixedShape ? rng.Uniform() >= 0.5 : o.Shape == RandomLine;
    const double value = o.ValueMin + (o.ValueMax - o.ValueMin) * rng.Uniform();
    DefectStroke d;
    d.Kind = dark ? DefectDark : DefectBright;
    d.Shape = line ? ShapeLine : ShapeSpot;
    d.X = x;
    d.Y = y;
    d.Radius = r;
    d.Softness = o.Softness;
    d.Amplitude = o.Amplitude;
    d.Profile = o.Profile;
    d.Grain = o.Grain;
    d.HasColor = o.HasColor;
    d.Color = o.Color;
    d.Seed = o.Seed * 1000u + static_cast<uint32_t>(made);
    if (line) {
      const double length = 2 * r + (std::max(2 * r, o.LineMax) - 2 * r) * rng.Uniform();
      const double angle = (rng.Uniform() * kPi) * 2;
      d.X2 = std::cos(angle) * length + x;
      d.Y2 = std::sin(angle) * length + y;
    }
    if (o.Amplitude == AmplitudeRelative) {
      d.RelativePct = value;
    } else if (o.Amplitude == AmplitudeTarget) {
      d.TargetGv = std::min(255.0, std::max(0.0, value));
      d.HasTarget = true;
    } else {
      d.DeltaGv = value;
    }
    out.push_back(std::move(d));
    ++made;
  }
  return out;
}

bool InteriorMaterial(std::span<const uint8_t> map, int64_t width, int64_t height, int64_t x, int64_t y, int64_t r,
                      uint8_t m) {
  if (r < 0 || width <= 0 || height <= 0 || map.size() < static_cast<size_t>(width * height)) return false;
  if (r >= width || r >= height || x < r || y < r || x >= width - r || y >= height - r) return false;
  for (int64_t yy = y - r; yy <= y + r; ++yy) {
    const uint8_t* row = map.data() + yy * width;
    for (int64_t xx = x - r; xx <= x + r; ++xx)
      if (row[xx] != m) return false;
  }
  return true;
}

std::vector<DefectStroke> DefaultTinyDefects(std::span<const uint8_t> map, int64_t width, int64_t height,
                                             int64_t count, uint32_t seed, int64_t margin) {
  std::vector<DefectStroke> out;
  if (count < 1) return out;
  RandomDefectOptions o;
  o.Count = std::min(count, kMaxRandomDefects) * 12;
  o.Seed = seed;
  o.Width = width;
  o.Height = height;
  o.Kind = RandomBright;
  o.Shape = RandomSpot;
  o.RadiusMin = 1.5;
  o.RadiusMax = 3;
  o.ValueMin = 45;
  o.ValueMax = 90;
  o.Amplitude = AmplitudeAbsolute;
  o.Profile = ProfileGaussian;
  o.Softness = 0.3;
  o.Grain = 0;
  o.LineMax = 0;
  o.Material = map;
  o.Allowed = {kMaterialSR};
  for (DefectStroke& d : GenerateRandomDefects(o)) {
    if (static_cast<int64_t>(out.size()) >= count) break;
    const int64_t half = margin + static_cast<int64_t>(std::ceil(d.Radius)) + 3;
    if (width <= 0 || height <= 0) break;
    if (InteriorMaterial(map, width, height, Nearest(d.X, width), Nearest(d.Y, height), half, kMaterialSR))
      out.push_back(std::move(d));
  }
  return out;
}

}  // namespace quev::core
