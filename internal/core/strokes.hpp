// Defect strokes painted into a render and scene strokes that edit the scene before it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/gray.hpp"

namespace quev::core {

// Values read from files may lie outside the named ones; each operation says how it treats them.
enum DefectKind : uint8_t { DefectBright = 0, DefectDark = 1 };
enum DefectShape : uint8_t { ShapeSpot = 0, ShapeLine = 1, ShapeRect = 2, ShapeEllipse = 3, ShapePolygon = 4 };
enum DefectAmplitude : uint8_t { AmplitudeAbsolute = 0, AmplitudeRelative = 1, AmplitudeTarget = 2 };
enum DefectProfile : uint8_t { ProfileLinear = 0, ProfileGaussian = 1 };
enum SceneMode : uint8_t { SceneMaterial = 0, SceneTexture = 1 };

struct DefectStroke {
  DefectKind Kind = DefectBright;
  DefectShape Shape = ShapeSpot;
  double X = 0;  // spot centre, line start, first corner of a rect or ellipse box
  double Y = 0;
  double X2 = 0;  // line end, opposite corner of a rect or ellipse box
  double Y2 = 0;
  double Radius = 0;  // spot radius, line half-width
  double DeltaGv = 0;
  double Softness = 0;  // 0..1, share of the size that fades out
  DefectAmplitude Amplitude = AmplitudeAbsolute;
  double RelativePct = 0;
  double TargetGv = 0;
  bool HasTarget = false;  // without it the target is 0 (dark) or 255 (bright)
  DefectProfile Profile = ProfileLinear;
  double Grain = 0;   // 0 or less: none
  uint32_t Seed = 0;  // grain seed; 0 counts as 1
  std::vector<Point> Points{};  // polygon corners
  bool HasColor = false;
  std::array<double, 3> Color{};  // strength per camera channel, 0..1

  // The Color entry of the channel, clamped to 0..1 (NaN as 0), when HasColor; else 1.
  double ChannelFactor(int channel) const;
  bool operator==(const DefectStroke&) const = default;
};

struct SceneStroke {
  SceneMode Mode = SceneMaterial;
  DefectShape Shape = ShapeSpot;  // spot, line or rect; anything else acts as a spot
  double X = 0;
  double Y = 0;
  double X2 = 0;
  double Y2 = 0;
  double Radius = 0;
  uint8_t Material = 0;  // written in material mode
  double Factor = 0;     // texture multiplier in texture mode
  bool operator==(const SceneStroke&) const = default;
};

}  // namespace quev::core
