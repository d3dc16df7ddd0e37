// The capture description: its records, the recipe's wire form, image entries and validation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "core/light.hpp"
#include "core/noise.hpp"
#include "core/product.hpp"
#include "core/strokes.hpp"
#include "core/warp.hpp"

namespace quev::snap {

inline constexpr std::string_view kFormat = "quev-snap";
inline constexpr int64_t kVersion = 1;
inline constexpr size_t kMaxLightChannels = 8;

// The model a capture belongs to.
struct ModelRef {
  std::string ID;  // host folder, a slash, model folder
  std::string Host;
  std::string Model;
  std::string Side;
  std::string Version;
  std::string Metal;  // layer and median image paths; left out of the JSON when empty
  std::string SR;
  std::string Open;
  std::string Median;
  bool operator==(const ModelRef&) const = default;
};

struct Material {
  double Sigma = 0;
  double Length = 0;
  double Grain = 0;
  bool operator==(const Material&) const = default;
};

// Materials in the order base, sr, open, metal.
struct Product {
  bool Enabled = false;
  uint32_t Seed = 0;
  double Strength = 0;
  std::array<snap::Material, 4> Materials{};
  bool operator==(const Product&) const = default;
};

struct LightChannel {
  int64_t Color = 0;  // 0 red, 1 green, 2 blue, 3 white
  double Value = 0;
  bool Enable = false;
  bool operator==(const LightChannel&) const = default;
};

// Rows materials (reflectance) or light colours (crosstalk); columns camera channels.
using Table = std::array<std::array<double, 3>, 4>;

struct Light {
  std::vector<LightChannel> Channels;
  Table Reflectance{};
  std::optional<Table> Crosstalk;
  double Gain = 0;
  double Offset = 0;
  double TextureStrength = 0;
  bool operator==(const Light&) const = default;
};

struct Noise {
  double ReadSigma = 0;
  double ShotGain = 0;
  uint32_t Seed = 0;
  bool operator==(const Noise&) const = default;
};

struct Point {
  double X = 0;
  double Y = 0;
  bool operator==(const Point&) const = default;
};

struct Defect {
  int64_t Kind = 0;       // 0 bright, 1 dark
  int64_t Shape = 0;      // 0 spot, 1 line, 2 rect, 3 ellipse, 4 polygon
  double X = 0, Y = 0, X2 = 0, Y2 = 0;
  double Radius = 0;
  double DeltaGv = 0;
  double Softness = 0;
  int64_t Amplitude = 0;  // 0 absolute, 1 relative, 2 target
  double RelativePct = 0;
  double TargetGv = 0;
  bool HasTarget = false;
  int64_t Profile = 0;    // 0 linear, 1 gaussian
  double Grain = 0;
  uint32_t Seed = 0;
  std::vector<snap::Point> Points;
  bool HasColor = false;
  std::array<double, 3> Color{};
  bool operator==(const Defect&) const = default;
};

struct SceneStroke {
  int64_t Mode = 0;   // 0 material, 1 texture
  int64_t Shape = 0;  // shape codes as for Defect
  double X = 0, Y = 0, X2 = 0, Y2 = 0;
  double Radius = 0;
  int64_t Material = 0;  // 0 base, 1 sr, 2 open, 3 metal
  double Factor = 0;
  bool operator==(const SceneStroke&) const = default;
};

// The geometric part of a warp.
struct Warp {
  double Tx = 0, Ty = 0, ThetaDeg = 0, Scale = 0;
  double ShearX = 0, ShearY = 0, TiltX = 0, TiltY = 0;
  double BendAmplitude = 0, BendWavelength = 0;
  bool operator==(const Warp&) const = default;
};

// The recipe in engine records, the input of every capture render.
struct CoreRecipe {
  core::ProductOptions Product;
  core::LightSetting Light;
  core::SensorNoise Noise;
  std::vector<core::DefectStroke> Defects;
  std::vector<core::SceneStroke> Scene;
  core::WarpParams Warp;
};

struct Recipe {
  snap::Product Product;
  snap::Light Light;
  snap::Noise Noise;
  std::vector<Defect> Defects;
  std::vector<snap::SceneStroke> SceneStrokes;
  std::optional<snap::Warp> Warp;  // none: no misalignment

  // The recipe storing the warp's geometry, or no warp when the geometry is the identity.
  Recipe WithWarp(const core::WarpParams& w) const;
  CoreRecipe Core() const;
  core::WarpParams CoreWarp() const;
  bool operator==(const Recipe&) const = default;
};

struct Image {
  std::string Channel;  // "red", "green", "blue"
  std::string Kind;     // "test", "good"
  std::string File;
  int64_t Width = 0;
  int64_t Height = 0;
  std::string SHA256;
  bool operator==(const Image&) const = default;
};

struct Meta {
  std::string Format;
  int64_t Version = 0;
  std::string Producer;
  std::string Created;
  std::string Note;  // left out of the JSON when empty
  ModelRef Model;
  int64_t Width = 0;
  int64_t Height = 0;
  snap::Recipe Recipe;
  std::vector<snap::Image> Images;

  // The first failing check, in a fixed order.
  common::Status Validate() const;
  // Adds or replaces the entry of channel and kind and keeps the list in channel, kind order.
  void SetImage(std::string_view channel, std::string_view kind, std::string_view file, int64_t width,
                int64_t height, std::string_view sha256);
  const snap::Image* FindImage(std::string_view channel, std::string_view kind) const;
  bool operator==(const Meta&) const = default;
};

// A description made in code (not read from a file or the link, which refuse them) may carry
// light colours the renderer has no row for.
common::Status CheckLightColors(const Meta& m);

// channel + "-good.png" for kind "good", else channel + ".png".
std::string ImageFile(std::string_view channel, std::string_view kind);
// "red", "green", "blue" for 0, 1, 2; empty for any other value.
std::string ChannelName(int channel);
// "red", "green", "blue" in any letter case to 0, 1, 2.
common::Result<int> ParseChannel(std::string_view name);

Recipe NewRecipe(const core::ProductOptions& product, const core::LightSetting& light, const core::SensorNoise& noise,
                 const std::vector<core::DefectStroke>& defects, const std::vector<core::SceneStroke>& scene);

Defect WireDefect(const core::DefectStroke& d);
core::DefectStroke CoreDefect(const Defect& d);
SceneStroke WireScene(const core::SceneStroke& s);
core::SceneStroke CoreScene(const SceneStroke& s);

namespace detail {
common::Status ValidateDefect(const Defect& d);
}  // namespace detail

}  // namespace quev::snap
