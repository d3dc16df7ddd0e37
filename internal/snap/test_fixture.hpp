// Shared records for the package's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "snap/meta.hpp"
#include "snap/scenario.hpp"

namespace quev::snap::testing {

inline std::string Hex64(char c) { return std::string(64, c); }

// A small description touching every record, optional keys on and off.
inline Meta SampleMeta() {
  Meta m;
  m.Format = "quev-snap";
  m.Version = 1;
  m.Producer = "quev-camera 1";
  m.Created = "2026-12-27T08:00:00Z";
  m.Note = "a<b & c>";
  m.Model = {"FM1/M01", "FM1", "M01", "TOP", "v3", "FM1/M01/metal.tif", "", "", ""};
  m.Width = 4;
  m.Height = 3;
  Recipe& r = m.Recipe;
  r.Product = {true, 7, 1, {{{0.02, 40, 0.01}, {0.5, 2, 0}, {0, 0, 0}, {1e-7, 1e21, 255}}}};
  r.Light.Channels = {{0, 512, true}, {3, 255.5, false}};
  r.Light.Reflectance = {{{0.05, 0.05, 0.05}, {0.12, 0.35, 0.15}, {0.5, 0.45, 0.35}, {0.9, 0.7, 0.45}}};
  r.Light.Gain = 1;
  r.Light.Offset = 0;
  r.Light.TextureStrength = 1;
  r.Noise = {1.5, 0.25, 4294967295u};
  Defect spot;
  spot.Kind = 1;
  spot.X = 10;
  spot.Y = 20.25;
  spot.Radius = 3;
  spot.DeltaGv = 40;
  spot.Seed = 5;
  Defect poly;
  poly.Shape = 4;
  poly.Amplitude = 2;
  poly.TargetGv = 200;
  poly.HasTarget = true;
  poly.Profile = 1;
  poly.Points = {{1, 1}, {3, 1}, {2, 2.5}};
  poly.HasColor = true;
  poly.Color = {1, 0.5, 0};
  r.Defects = {spot, poly};
  r.SceneStrokes = {SceneStroke{1, 1, 0, 0, 3, 2, 1.5, 0, 0.8}};
  r.Warp = Warp{1.5, -2, 0.3, 1, 0, 0, 0, 0, 0, 0};
  m.Images = {Image{"red", "test", "red.png", 4, 3, Hex64('a')}};
  return m;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::filesystem::path TestData(const std::string& name) {
  return std::filesystem::path(QUEV_SOURCE_DIR) / "internal/snap/testdata" / name;
}

}  // namespace quev::snap::testing

namespace quev::snap::testing {

// A small scenario: a disabled automatic scene stroke between two defects, studio state set.
inline Scenario SampleScenario() {
  Scenario s;
  s.Producer = "quev-camera-studio 1";
  s.Created = "2026-12-27T16:00:00+08:00";
  s.Note = "q\"a'b&c<d>e\tf\ng\rh";
  s.Model = {"BM/X9", "BM", "X9", "BOTTOM", "2", "", "BM/X9/sr.tif", "", "BM/X9/median.tif"};
  s.Width = 64;
  s.Height = 48;
  Recipe& r = s.Recipe;
  r.Product = {true, 3, 0.5, {{{0.1, 30, 0.02}, {0.2, 0, 0}, {0, 0, 0}, {0.3, 12.5, 1e-5}}}};
  r.Light.Channels = {{1, 600, true}, {3, 1e6, false}};
  r.Light.Reflectance = {{{0.05, 0.05, 0.05}, {0.12, 0.35, 0.15}, {0.5, 0.45, 0.35}, {0.9, 0.7, 0.45}}};
  r.Light.Crosstalk = Table{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0.5}}};
  r.Light.Gain = 1;
  r.Light.TextureStrength = 0.75;
  r.Noise = {2, 0.1, 8};
  r.Warp = Warp{3, -1, 0.5, 1.01, 0, 0, 0, 0, 0, 0};
  Defect spot;
  spot.X = 10;
  spot.Y = 11;
  spot.Radius = 2.5;
  spot.DeltaGv = -30;
  spot.Seed = 77;
  Defect poly;
  poly.Kind = 1;
  poly.Shape = 4;
  poly.Amplitude = 1;
  poly.RelativePct = 25;
  poly.Profile = 1;
  poly.Points = {{1, 2}, {5, 2}, {3, 6.5}};
  poly.HasColor = true;
  poly.Color = {1, 0.25, 0};
  SceneStroke scene{1, 2, 0, 0, 8, 8, 0, 2, 1.2};
  s.Strokes = {StrokeEntry{true, false, spot, std::nullopt}, StrokeEntry{false, true, std::nullopt, scene},
               StrokeEntry{true, false, poly, std::nullopt}};
  r.Defects = {spot, poly};
  Studio st;
  st.View = "diff";
  st.Channel = "green";
  st.ShowMarks = true;
  st.Tool = 3;
  st.Brush = {4, 20, 0.5, 2, 10, 230, 20, 1, 0.1, 3, 0.6, true, {0.5, 0.5, 1}};
  st.Random = {5, 42, 2, 1, 1, 4, 10, 60, 3};
  st.Auto = {7, 9, 100, 1.5, 2};
  st.Output = {"/tmp/out", {true, false, true}, true, false};
  s.Studio = st;
  return s;
}

}  // namespace quev::snap::testing
