// Render scene, irradiance, channel transfer, channel rendering and the lighting page's measurements.
#include "core/light.hpp"

#include <algorithm>
#include <cmath>

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "core/pixel_round.hpp"
#include "core/render_row.hpp"

namespace quev::core {
namespace {

bool ValidChannel(int ch) { return ch >= 0 && ch < kCameraChannelCount; }

void RenderRow(const uint8_t* material, const float* texture, int64_t n, const double* gain, double strength,
               double offset, uint8_t* out) {
  if (common::UseAvx2()) {
    detail::RenderRowAvx2(material, texture, n, gain, strength, offset, out);
  } else {
    detail::RenderRowScalar(material, texture, 0, n, gain, strength, offset, out);
  }
}

}  // namespace

common::Result<LightScene> NewLightScene(const GrayImage& median, std::vector<uint8_t> material) {
  if (median.Width < 0 || median.Height < 0 || material.size() != static_cast<size_t>(median.Width * median.Height)) {
    return common::Fail(common::Error("NewLightScene: size mismatch"));
  }
  auto stats = MaterialStats(median, material);
  if (!stats) return common::Fail(stats.error());
  return NewLightScene(median, std::move(material), *stats);
}

common::Result<LightScene> NewLightScene(const GrayImage& median, std::vector<uint8_t> material,
                                         const MaterialStatSet& stats) {
  if (median.Width < 0 || median.Height < 0 || material.size() != static_cast<size_t>(median.Width * median.Height) ||
      median.Data.size() != material.size()) {
    return common::Fail(common::Error("NewLightScene: size mismatch"));
  }
  std::array<double, kMaterialCount> mean{};
  for (int m = 0; m < kMaterialCount; ++m) mean[m] = stats[m].Mean;
  LightScene scene;
  scene.Width = median.Width;
  scene.Height = median.Height;
  scene.Texture.resize(material.size());
  const uint8_t* px = median.Data.data();
  const int64_t w = median.Width;
  common::ParallelBatches(median.Height, 64, [&](int64_t y0, int64_t y1) {
    for (size_t i = static_cast<size_t>(y0 * w), e = static_cast<size_t>(y1 * w); i < e; ++i) {
      double mm = mean[material[i] & 3];
      double f = mm != 0 ? static_cast<double>(px[i]) / mm : 1.0;
      scene.Texture[i] = static_cast<float>(std::clamp(f, 0.0, 4.0));
    }
  });
  scene.Material = std::move(material);
  return scene;
}

double Irradiance(const LightSetting& light, int channel) {
  if (!ValidChannel(channel)) return 0;
  const CrosstalkTable& table = light.Crosstalk ? *light.Crosstalk : kDefaultCrosstalk;
  double e = 0;
  for (const LightChannel& lc : light.Channels) {
    // A colour outside the table lights nothing.
    if (!lc.Enable || lc.Color < 0 || lc.Color >= kLightColorCount) continue;
    double v = std::isnan(lc.Value) ? 0 : std::clamp(lc.Value, 0.0, 1024.0);
    e += (v * 0x1p-10) * table[static_cast<size_t>(lc.Color)][static_cast<size_t>(channel)];
  }
  return e;
}

ChannelTransfer NewChannelTransfer(const LightSetting& light, int channel) {
  ChannelTransfer t;
  t.TextureStrength = light.TextureStrength;
  t.Offset = light.Offset;
  if (!ValidChannel(channel)) return t;
  double e = Irradiance(light, channel);
  for (int m = 0; m < kMaterialCount; ++m) {
    t.Gain[m] = ((e * light.Gain) * light.Reflectance[m][static_cast<size_t>(channel)]) * 255;
  }
  return t;
}

GrayImage RenderChannel(const LightScene& scene, const LightSetting& light, int channel) {
  const int64_t w = std::max<int64_t>(scene.Width, 0), h = std::max<int64_t>(scene.Height, 0);
  const size_t n = static_cast<size_t>(w * h);
  // A scene whose arrays do not match its size renders black rather than reading past them.
  if (scene.Material.size() != n || scene.Texture.size() != n) return GrayImage(w, h);
  GrayImage out(w, h, common::kNoFill);
  const ChannelTransfer t = NewChannelTransfer(light, channel);
  common::ParallelBatches(h, 64, [&](int64_t y0, int64_t y1) {
    size_t at = static_cast<size_t>(y0 * w);
    RenderRow(scene.Material.data() + at, scene.Texture.data() + at, (y1 - y0) * w, t.Gain.data(),
              t.TextureStrength, t.Offset, out.Data.data() + at);
  });
  return out;
}

common::Result<ReflectanceEstimate> EstimateReflectance(const GrayImage& image, const LightScene& scene,
                                                        const LightSetting& light, int channel) {
  if (image.Width < 0 || image.Height < 0 || static_cast<size_t>(image.Width * image.Height) != scene.Material.size() ||
      image.Data.size() != scene.Material.size()) {
    return common::Fail(common::Error("EstimateReflectance: size mismatch"));
  }
  const double e = Irradiance(light, channel);
  std::array<uint64_t, kMaterialCount> count{}, sum{};
  for (size_t i = 0; i < image.Data.size(); ++i) {
    size_t m = scene.Material[i] & 3;
    count[m] += 1;
    sum[m] += image.Data[i];
  }
  ReflectanceEstimate out;
  for (int m = 0; m < kMaterialCount; ++m) {
    if (count[m] == 0 || e == 0) continue;
    double mean = static_cast<double>(sum[m]) / static_cast<double>(count[m]);
    out.Value[m] = (mean - light.Offset) / ((e * light.Gain) * 255);
    out.Valid[m] = true;
  }
  return out;
}

common::Result<GvStats> MeasureGv(const GrayImage& image, const Rect& rect) {
  if (image.Width < 1 || image.Height < 1 || image.Data.size() != static_cast<size_t>(image.Width * image.Height)) {
    return common::Fail(common::Error("MeasureGv: empty image"));
  }
  const double w = static_cast<double>(image.Width), h = static_cast<double>(image.Height);
  auto nz = [](double v) { return std::isnan(v) ? 0.0 : v; };
  // Corners are worked out in reals and clamped before they become indices.
  double fx0 = std::min(w - 1, std::floor(std::max(nz(rect.X), 0.0)));
  double fy0 = std::min(h - 1, std::floor(std::max(nz(rect.Y), 0.0)));
  double ex = std::ceil(rect.X + rect.W), ey = std::ceil(rect.Y + rect.H);
  double fx1 = std::min(w, std::isnan(ex) ? fx0 + 1 : std::max(ex, fx0 + 1));
  double fy1 = std::min(h, std::isnan(ey) ? fy0 + 1 : std::max(ey, fy0 + 1));
  const auto x0 = static_cast<int64_t>(fx0), y0 = static_cast<int64_t>(fy0);
  const auto x1 = static_cast<int64_t>(fx1), y1 = static_cast<int64_t>(fy1);

  GvStats s;
  s.Min = 255;
  s.Max = 0;
  uint64_t sum = 0, sumsq = 0;  // exact, so equal to real sums in any order
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* row = image.Data.data() + y * image.Width;
    for (int64_t x = x0; x < x1; ++x) {
      uint8_t v = row[x];
      s.Histogram[v] += 1;
      sum += v;
      sumsq += static_cast<uint64_t>(v) * v;
      s.Min = std::min<int64_t>(s.Min, v);
      s.Max = std::max<int64_t>(s.Max, v);
    }
  }
  s.SaturatedLow = s.Histogram[0];
  s.SaturatedHigh = s.Histogram[255];
  s.Pixels = (x1 - x0) * (y1 - y0);
  double n = static_cast<double>(s.Pixels);
  s.Mean = static_cast<double>(sum) / n;
  s.Std = std::sqrt(std::max(0.0, static_cast<double>(sumsq) / n - s.Mean * s.Mean));
  s.Roi = Rect{fx0, fy0, fx1 - fx0, fy1 - fy0};
  return s;
}

}  // namespace quev::core
