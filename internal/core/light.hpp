// The light model: lights, reflectance and crosstalk tables, the render scene and channel rendering.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/material.hpp"

namespace quev::core {

enum CameraChannel : int32_t { CameraRed = 0, CameraGreen = 1, CameraBlue = 2 };
inline constexpr int kCameraChannelCount = 3;

enum LightColor : int32_t { LightRed = 0, LightGreen = 1, LightBlue = 2, LightWhite = 3 };
inline constexpr int kLightColorCount = 4;

// One light of a setting. Value is clamped to 0..1024 when rendered (1024 is full power).
struct LightChannel {
  LightColor Color = LightRed;
  double Value = 0;
  bool Enable = false;
  bool operator==(const LightChannel&) const = default;
};

// Rows material (base, sr, open, metal), columns camera channel (red, green, blue).
using ReflectanceTable = std::array<std::array<double, kCameraChannelCount>, kMaterialCount>;
// Rows light colour (red, green, blue, white), columns camera channel.
using CrosstalkTable = std::array<std::array<double, kCameraChannelCount>, kLightColorCount>;

inline constexpr ReflectanceTable kDefaultReflectance = {{
    {0.05, 0.05, 0.05},
    {0.12, 0.35, 0.15},
    {0.5, 0.45, 0.35},
    {0.9, 0.7, 0.45},
}};

inline constexpr CrosstalkTable kDefaultCrosstalk = {{
    {1, 0, 0},
    {0, 1, 0},
    {0, 0, 1},
    {1, 1, 1},
}};

// A complete light. Default-constructed it is all zero; start from DefaultLightSetting or
// DefaultCaptureLight for a usable one.
struct LightSetting {
  std::vector<LightChannel> Channels;
  ReflectanceTable Reflectance{};
  std::optional<CrosstalkTable> Crosstalk;  // absent: kDefaultCrosstalk
  double Gain = 0;
  double Offset = 0;
  double TextureStrength = 0;

  LightSetting Clone() const { return *this; }
  bool operator==(const LightSetting&) const = default;
};

// Red 512 on, green, blue and white 0 off; default reflectance; gain 1, offset 0, texture 1.
LightSetting DefaultLightSetting();
// As DefaultLightSetting with red, green and blue at 512 on: the light of a fresh capture.
LightSetting DefaultCaptureLight();

// The render scene of a model: material per pixel and a texture factor (0..4, 1 = the
// material's mean) per pixel, both row-major Width x Height.
struct LightScene {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<uint8_t> Material;
  std::vector<float> Texture;
  bool operator==(const LightScene&) const = default;
};

// Per-material gain, texture strength and offset of one camera channel under a light; the
// unrounded grey of a pixel is ((texture - 1) * TextureStrength + 1) * Gain[material] + Offset.
struct ChannelTransfer {
  std::array<double, kMaterialCount> Gain{};
  double TextureStrength = 0;
  double Offset = 0;
};

// Grey statistics of a rectangle (the clipped rectangle actually measured in Roi).
struct GvStats {
  Rect Roi{};
  double Mean = 0;
  double Std = 0;
  int64_t Min = 0;
  int64_t Max = 0;
  int64_t Pixels = 0;
  std::array<int64_t, 256> Histogram{};
  int64_t SaturatedHigh = 0;
  int64_t SaturatedLow = 0;
};

// Reflectance estimated per material, with a flag per material that had pixels and light.
struct ReflectanceEstimate {
  std::array<double, kMaterialCount> Value{};
  std::array<bool, kMaterialCount> Valid{};
};

// The scene takes the median's size and the material map; texture = grey / material mean.
common::Result<LightScene> NewLightScene(const GrayImage& median, std::vector<uint8_t> material);
// The same with the median's statistics under that map already taken.
common::Result<LightScene> NewLightScene(const GrayImage& median, std::vector<uint8_t> material,
                                         const MaterialStatSet& stats);

double Irradiance(const LightSetting& light, int channel);
ChannelTransfer NewChannelTransfer(const LightSetting& light, int channel);

inline double LinearValue(const ChannelTransfer& t, const LightScene& scene, int64_t i) {
  double tex = static_cast<double>(scene.Texture[static_cast<size_t>(i)]);
  return ((tex - 1) * t.TextureStrength + 1) * t.Gain[scene.Material[static_cast<size_t>(i)] & 3] + t.Offset;
}

// Rows are rendered in parallel; the result does not depend on the worker count.
GrayImage RenderChannel(const LightScene& scene, const LightSetting& light, int channel);

common::Result<ReflectanceEstimate> EstimateReflectance(const GrayImage& image, const LightScene& scene,
                                                        const LightSetting& light, int channel);

common::Result<GvStats> MeasureGv(const GrayImage& image, const Rect& rect);

}  // namespace quev::core
