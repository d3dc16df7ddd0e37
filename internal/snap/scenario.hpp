// The scenario: the editable form of a capture with every stroke, its flags and the studio state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snap/meta.hpp"

namespace quev::snap {

// Exactly one of GV and Scene is set.
struct StrokeEntry {
  bool Enabled = false;
  bool Auto = false;  // placed by the automatic defect generator
  std::optional<Defect> GV;
  std::optional<SceneStroke> Scene;
  bool operator==(const StrokeEntry&) const = default;
};

struct StudioBrush {
  double Radius = 0;
  double DeltaGv = 0;
  double Softness = 0;
  int64_t Amplitude = 0;
  double RelativePct = 0;
  double TargetBright = 0;
  double TargetDark = 0;
  int64_t Profile = 0;
  double Grain = 0;
  int64_t ForeignMaterial = 0;
  double ContaminationFact = 0;
  bool UseColor = false;
  std::array<double, 3> Color{};
  bool operator==(const StudioBrush&) const = default;
};

struct StudioRandom {
  int64_t Count = 0;
  uint32_t Seed = 0;
  int64_t Kind = 0;   // 0 bright, 1 dark, 2 mixed
  int64_t Shape = 0;  // 0 spot, 1 line, 2 mixed
  double RadiusMin = 0;
  double RadiusMax = 0;
  double ValueMin = 0;
  double ValueMax = 0;
  int64_t Material = 0;
  bool operator==(const StudioRandom&) const = default;
};

struct StudioAuto {
  int64_t Count = 0;
  uint32_t Seed = 0;
  uint32_t StrokeSeed = 0;
  double ProductLenScale = 0;
  int64_t ProductDraw = 0;
  bool operator==(const StudioAuto&) const = default;
};

struct StudioOutput {
  std::string Dir;
  std::array<bool, 3> Channels{};  // red, green, blue
  bool Good = false;
  bool RecipeOnly = false;
  bool operator==(const StudioOutput&) const = default;
};

// The studio defect page's state.
struct Studio {
  std::string View;     // "diff", "test", "golden" or empty
  std::string Channel;  // "red", "green", "blue" or empty
  bool ShowMarks = false;
  int64_t Tool = 0;
  StudioBrush Brush;
  StudioRandom Random;
  StudioAuto Auto;
  StudioOutput Output;
  bool operator==(const Studio&) const = default;
};

struct Scenario {
  std::string Producer;
  std::string Created;
  std::string Note;
  ModelRef Model;
  int64_t Width = 0;
  int64_t Height = 0;
  // Its defect and scene lists are a derived copy; Strokes is the authority.
  snap::Recipe Recipe;
  std::vector<StrokeEntry> Strokes;
  std::optional<snap::Studio> Studio;

  // The capture description: the enabled strokes only, no images, no studio state.
  snap::Meta Meta() const;
  bool operator==(const Scenario&) const = default;
};

// Every defect, then every scene stroke, as enabled entries; images are dropped.
Scenario ScenarioFromMeta(const Meta& m);

namespace detail {
// Rebuilds the recipe's derived lists from the enabled entries.
void FillStrokeLists(Recipe& r, const std::vector<StrokeEntry>& strokes);
}  // namespace detail

}  // namespace quev::snap
