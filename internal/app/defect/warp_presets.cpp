// The named misalignments, the warped test and the misalignment summary.
#include "app/defect/warp_presets.hpp"

#include <array>
#include <cmath>

#include "app/defect/defect_panel.hpp"
#include "ui/labels.hpp"

namespace quev::app::defect {
namespace {

core::WarpParams shift(double tx, double ty, double theta, double scale) {
  core::WarpParams w;
  w.Tx = tx;
  w.Ty = ty;
  w.ThetaDeg = theta;
  w.Scale = scale;
  return w;
}

core::WarpParams lift() {
  core::WarpParams w;
  w.TiltX = 0.01;
  w.TiltY = 0.006;
  w.BendAmplitude = 6;
  w.BendWavelength = 1500;
  return w;
}

}  // namespace

std::span<const warpPreset> warpPresets() {
  static const std::array<warpPreset, 5> presets{{
      {"none", core::WarpParams{}},
      {"slight", shift(8, -5, 0.3, 1)},
      {"severe", shift(40, 25, 1.5, 1.01)},
      {"lift", lift()},
      {"camera", core::DefaultCaptureWarp()},
  }};
  return presets;
}

core::WarpParams warpPresetByID(std::string_view id) {
  for (const warpPreset& p : warpPresets())
    if (p.id == id) return p.params;
  return core::WarpParams{};
}

bool warpedGeometry(const core::WarpParams& w) {
  const double geo[] = {w.Tx,     w.Ty,    w.ThetaDeg, w.Scale,         w.ShearX,
                        w.ShearY, w.TiltX, w.TiltY,    w.BendAmplitude, w.BendWavelength};
  for (double v : geo)
    if (std::isnan(v)) return true;
  return !w.GeometryIdentity();
}

bool DefectPanel::warped() const { return warpedGeometry(warp); }

void copyGeometry(core::WarpParams& to, const core::WarpParams& from) {
  to.Tx = from.Tx;
  to.Ty = from.Ty;
  to.ThetaDeg = from.ThetaDeg;
  to.Scale = from.Scale;
  to.ShearX = from.ShearX;
  to.ShearY = from.ShearY;
  to.TiltX = from.TiltX;
  to.TiltY = from.TiltY;
  to.BendAmplitude = from.BendAmplitude;
  to.BendWavelength = from.BendWavelength;
}

std::string warpSummary(const snap::Warp& w) {
  using ui::F;
  return "dx=" + F(1, w.Tx) + " dy=" + F(1, w.Ty) + " rot=" + F(2, w.ThetaDeg) + "° scale=" + F(3, w.Scale) +
         " shear=(" + F(3, w.ShearX) + "," + F(3, w.ShearY) + ") tilt=(" + F(3, w.TiltX) + "," + F(3, w.TiltY) +
         ") bend=" + F(1, w.BendAmplitude) + "@" + F(0, w.BendWavelength);
}

}  // namespace quev::app::defect
