// The small computations of the defect-page, palette and product steps.
#include "app/selftest/defect_values.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/format.hpp"
#include "core/light.hpp"
#include "core/material.hpp"
#include "core/random_defects.hpp"

namespace quev::app::selftest {

defect::DefectPanel* defectPage(Selftest& st) {
  return dynamic_cast<defect::DefectPanel*>(st.panel(defect::kPageID));
}

void showDefectPage(App& a) {
  for (size_t i = 0; i < a.panels.size(); ++i)
    if (a.panels[i]->ID() == defect::kPageID) a.switchTab(static_cast<int>(i));
}

void lightsOn(App& a) {
  const size_t n = std::min<size_t>(3, a.Light.Channels.size());
  for (size_t i = 0; i < n; ++i) {
    a.Light.Channels[i].Enable = true;
    a.Light.Channels[i].Value = 512;
  }
  a.NotifyLightChanged();
}

void noiseOff(defect::DefectPanel& p) { p.noise = core::SensorNoise{0, 0, 1}; }

std::array<core::Rect, 4> colourBlocks(int64_t w, int64_t h) {
  std::array<core::Rect, 4> b{};
  for (int64_t i = 0; i < 4; ++i)
    b[static_cast<size_t>(i)] = {static_cast<double>(i * 120 + w / 2 - 240), static_cast<double>(h / 2), kBlockSide,
                                 kBlockSide};
  return b;
}

core::DefectStroke colourStroke(const core::Rect& block, int index) {
  static constexpr std::array<std::array<double, 3>, 4> kColours = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}};
  core::DefectStroke s;
  s.Kind = core::DefectBright;
  s.Shape = core::ShapeRect;
  s.X = block.X;
  s.Y = block.Y;
  s.X2 = block.X + kBlockSide;
  s.Y2 = block.Y + kBlockSide;
  s.DeltaGv = 100;
  s.Softness = 0;
  s.Amplitude = core::AmplitudeAbsolute;
  s.HasColor = true;
  s.Color = kColours[static_cast<size_t>(std::clamp(index, 0, 3))];
  return s;
}

namespace {

int64_t trunc64(double v) { return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -1e15, 1e15)) : 0; }

// Sum of test - golden over columns x0..x1 and rows y0..y1 (ends excluded), the index made
// with width; cut to what both images hold.
int64_t diffSum(const core::GrayImage& g, const core::GrayImage& t, int64_t width, int64_t x0, int64_t x1, int64_t y0,
                int64_t y1) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min({x1, width, g.Width, t.Width});
  y1 = std::min({y1, g.Height, t.Height});
  const auto size = static_cast<int64_t>(std::min(g.Data.size(), t.Data.size()));
  int64_t sum = 0;
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t i = x + y * width;
      if (i >= size) return sum;
      sum += int(t.Data[static_cast<size_t>(i)]) - int(g.Data[static_cast<size_t>(i)]);
    }
  return sum;
}

}  // namespace

double blockSum(const core::GrayImage& golden, const core::GrayImage& test, const core::Rect& r) {
  // At most 255 * 50 * 50 a block: exact as an integer, then a real.
  return static_cast<double>(diffSum(golden, test, golden.Width, trunc64(r.X), trunc64(r.X + r.W), trunc64(r.Y),
                                     trunc64(r.Y + r.H)));
}

int64_t rectDiffSum(const core::GrayImage& golden, const core::GrayImage& test, const core::Rect& r) {
  const int64_t x = trunc64(r.X), y = trunc64(r.Y);
  return diffSum(golden, test, test.Width, x, x + trunc64(r.W), y, y + trunc64(r.H));
}

std::pair<double, double> overkillLimits(double mean, double std) {
  return {std::max(0.0, std::floor(mean - 0.5 * std)), std::min(255.0, std::ceil(mean + 0.5 * std))};
}

int64_t enabledPixels(const inspect::Report& rep, const inspect::Params& p) {
  int64_t n = 0;
  for (size_t m = 0; m < rep.PerMaterial.size(); ++m)
    if (p.Materials[m].Enabled) n += rep.PerMaterial[m].Pixels;
  return n;
}

std::string fixedReal(double v, int decimals) {
  if (!std::isfinite(v)) return common::FormatReal(v);
  return fmt::format("{:.{}f}", v, decimals);
}

std::string rangeText(const inspect::MaterialParams& m) {
  return "[" + fixedReal(m.Low, 0) + "," + fixedReal(m.High, 0) + "]";
}

bool boxesOverlap(const core::Rect& d, const inspect::Rect& b) {
  const auto bx = static_cast<double>(b.X), by = static_cast<double>(b.Y);
  const auto bw = static_cast<double>(b.W), bh = static_cast<double>(b.H);
  return d.X + d.W > bx && d.X < bx + bw && d.Y + d.H > by && d.Y < by + bh;
}

int64_t srHits(const inspect::Report& rep, const core::Rect& drawn) {
  int64_t n = 0;
  for (const inspect::Defect& d : rep.Defects)
    if (d.Material == inspect::Material::Sr && boxesOverlap(drawn, d.BBox)) ++n;
  return n;
}

ImVec2 imageToScreen(ImVec2 origin, ImVec2 pan, float zoom, double x, double y) {
  return {origin.x + pan.x + static_cast<float>(x) * zoom, origin.y + pan.y + static_cast<float>(y) * zoom};
}

ImVec2 imageToScreen(const ui::Viewer& v, double x, double y) {
  return imageToScreen(v.Canvas().Origin, v.Pan(), v.Zoom(), x, y);
}

std::vector<ui::viewerInput> withCtrl(std::vector<ui::viewerInput> in) {
  for (ui::viewerInput& e : in) e.ctrl = true;
  return in;
}

bool interiorSR(const model::Scene* s, int64_t x, int64_t y) {
  if (!s || s->Material.size() < static_cast<size_t>(std::max<int64_t>(0, s->W * s->H))) return false;
  return core::InteriorMaterial(s->Material, s->W, s->H, x, y, 12, core::kMaterialSR);
}

int64_t strokeBColumn(const model::Scene* s, int64_t x, int64_t y) {
  for (int64_t o = 60; o <= 396; o += 8)
    if (interiorSR(s, x + o, y)) return x + o;
  return x + 60;
}

double srRmsDelta(const model::Scene& s) {
  const core::LightScene& cur = s.Light;
  if (cur.Texture.empty()) return 0;
  auto fresh = core::NewLightScene(s.Median, s.Material);
  if (!fresh) return 0;
  const size_t n = std::min({cur.Texture.size(), fresh->Texture.size(), s.Material.size()});
  double sum = 0;
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (s.Material[i] != core::kMaterialSR) continue;
    const double d = static_cast<double>(cur.Texture[i]) - static_cast<double>(fresh->Texture[i]);
    sum += d * d;
    ++count;
  }
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

double srRmsDelta(const App& a) { return a.Scene ? srRmsDelta(*a.Scene) : 0; }

}  // namespace quev::app::selftest
