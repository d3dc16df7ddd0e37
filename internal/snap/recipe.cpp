// Conversions between the recipe's wire records and the engine records.
#include "snap/meta.hpp"

#include <cmath>

namespace quev::snap {

Defect WireDefect(const core::DefectStroke& d) {
  Defect w;
  w.Kind = d.Kind;
  w.Shape = d.Shape;
  w.X = d.X;
  w.Y = d.Y;
  w.X2 = d.X2;
  w.Y2 = d.Y2;
  w.Radius = d.Radius;
  w.DeltaGv = d.DeltaGv;
  w.Softness = d.Softness;
  w.Amplitude = d.Amplitude;
  w.RelativePct = d.RelativePct;
  w.TargetGv = d.TargetGv;
  w.HasTarget = d.HasTarget;
  w.Profile = d.Profile;
  w.Grain = d.Grain;
  w.Seed = d.Seed;
  for (const auto& p : d.Points) w.Points.push_back({p.X, p.Y});
  w.HasColor = d.HasColor;
  w.Color = d.Color;
  return w;
}

core::DefectStroke CoreDefect(const Defect& w) {
  core::DefectStroke d;
  d.Kind = static_cast<core::DefectKind>(w.Kind);
  d.Shape = static_cast<core::DefectShape>(w.Shape);
  d.X = w.X;
  d.Y = w.Y;
  d.X2 = w.X2;
  d.Y2 = w.Y2;
  d.Radius = w.Radius;
  d.DeltaGv = w.DeltaGv;
  d.Softness = w.Softness;
  d.Amplitude = static_cast<core::DefectAmplitude>(w.Amplitude);
  d.RelativePct = w.RelativePct;
  d.TargetGv = w.TargetGv;
  d.HasTarget = w.HasTarget;
  d.Profile = static_cast<core::DefectProfile>(w.Profile);
  d.Grain = w.Grain;
  d.Seed = w.Seed;
  for (const auto& p : w.Points) d.Points.push_back({p.X, p.Y});
  d.HasColor = w.HasColor;
  d.Color = w.Color;
  return d;
}

SceneStroke WireScene(const core::SceneStroke& s) {
  return SceneStroke{s.Mode, s.Shape, s.X, s.Y, s.X2, s.Y2, s.Radius, s.Material, s.Factor};
}

core::SceneStroke CoreScene(const SceneStroke& w) {
  core::SceneStroke s;
  s.Mode = static_cast<core::SceneMode>(w.Mode);
  s.Shape = static_cast<core::DefectShape>(w.Shape);
  s.X = w.X;
  s.Y = w.Y;
  s.X2 = w.X2;
  s.Y2 = w.Y2;
  s.Radius = w.Radius;
  s.Material = static_cast<uint8_t>(w.Material);
  s.Factor = w.Factor;
  return s;
}

Recipe NewRecipe(const core::ProductOptions& product, const core::LightSetting& light, const core::SensorNoise& noise,
                 const std::vector<core::DefectStroke>& defects, const std::vector<core::SceneStroke>& scene) {
  Recipe r;
  r.Product.Enabled = product.Enabled;
  r.Product.Seed = product.Seed;
  r.Product.Strength = product.Strength;
  for (size_t i = 0; i < r.Product.Materials.size(); ++i) {
    const auto& m = product.Materials[i];
    r.Product.Materials[i] = {m.Sigma, m.Length, m.Grain};
  }
  for (const auto& c : light.Channels) r.Light.Channels.push_back({c.Color, c.Value, c.Enable});
  r.Light.Reflectance = light.Reflectance;
  r.Light.Crosstalk = light.Crosstalk;
  r.Light.Gain = light.Gain;
  r.Light.Offset = light.Offset;
  r.Light.TextureStrength = light.TextureStrength;
  r.Noise = {noise.ReadSigma, noise.ShotGain, noise.Seed};
  for (const auto& d : defects) r.Defects.push_back(WireDefect(d));
  for (const auto& s : scene) r.SceneStrokes.push_back(WireScene(s));
  return r;
}

Recipe Recipe::WithWarp(const core::WarpParams& w) const {
  Recipe r = *this;
  // A value that is not a number keeps the warp, even where the identity test would pass it
  // (a bend wavelength of NaN is not above 0).
  const bool hasNaN = std::isnan(w.Tx) || std::isnan(w.Ty) || std::isnan(w.ThetaDeg) || std::isnan(w.Scale) ||
                      std::isnan(w.ShearX) || std::isnan(w.ShearY) || std::isnan(w.TiltX) || std::isnan(w.TiltY) ||
                      std::isnan(w.BendAmplitude) || std::isnan(w.BendWavelength);
  if (!hasNaN && w.GeometryIdentity()) {
    r.Warp.reset();
    return r;
  }
  snap::Warp g;
  g.Tx = w.Tx;
  g.Ty = w.Ty;
  g.ThetaDeg = w.ThetaDeg;
  g.Scale = w.Scale == 0 ? 1 : w.Scale;
  g.ShearX = w.ShearX;
  g.ShearY = w.ShearY;
  g.TiltX = w.TiltX;
  g.TiltY = w.TiltY;
  if (w.BendAmplitude != 0 && w.BendWavelength > 0) {
    g.BendAmplitude = w.BendAmplitude;
    g.BendWavelength = w.BendWavelength;
  }
  r.Warp = g;
  return r;
}

core::WarpParams Recipe::CoreWarp() const {
  core::WarpParams p;  // the identity: scale 1, gain 1, all else 0
  if (!Warp) return p;
  p.Tx = Warp->Tx;
  p.Ty = Warp->Ty;
  p.ThetaDeg = Warp->ThetaDeg;
  p.Scale = Warp->Scale == 0 ? 1 : Warp->Scale;
  p.ShearX = Warp->ShearX;
  p.ShearY = Warp->ShearY;
  p.TiltX = Warp->TiltX;
  p.TiltY = Warp->TiltY;
  p.BendAmplitude = Warp->BendAmplitude;
  p.BendWavelength = Warp->BendWavelength;
  return p;
}

CoreRecipe Recipe::Core() const {
  CoreRecipe c;
  c.Product.Enabled = Product.Enabled;
  c.Product.Seed = Product.Seed;
  c.Product.Strength = Product.Strength;
  for (size_t i = 0; i < Product.Materials.size(); ++i) {
    const auto& m = Product.Materials[i];
    c.Product.Materials[i] = {m.Sigma, m.Length, m.Grain};
  }
  for (const auto& ch : Light.Channels) {
    // A colour the engine has no row for stays one (the renderer skips it); a plain cast would
    // wrap a 64-bit value onto a real colour.
    const auto color = ch.Color >= 0 && ch.Color < core::kLightColorCount ? static_cast<int32_t>(ch.Color)
                                                                           : int32_t{core::kLightColorCount};
    c.Light.Channels.push_back({static_cast<core::LightColor>(color), ch.Value, ch.Enable});
  }
  c.Light.Reflectance = Light.Reflectance;
  c.Light.Crosstalk = Light.Crosstalk;
  c.Light.Gain = Light.Gain;
  c.Light.Offset = Light.Offset;
  c.Light.TextureStrength = Light.TextureStrength;
  c.Noise = {Noise.ReadSigma, Noise.ShotGain, Noise.Seed};
  for (const auto& d : Defects) c.Defects.push_back(CoreDefect(d));
  for (const auto& s : SceneStrokes) c.Scene.push_back(CoreScene(s));
  c.Warp = CoreWarp();
  return c;
}

}  // namespace quev::snap
