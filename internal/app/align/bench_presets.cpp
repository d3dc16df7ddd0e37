// The bench's warp preset buttons.
#include "app/align/align_panel.hpp"

namespace quev::app::align {

void AlignPanel::applyPreset(const core::WarpParams& p) {
  params.Tx = p.Tx;
  params.Ty = p.Ty;
  params.ThetaDeg = p.ThetaDeg;
  params.Scale = p.Scale;
  params.ShearX = p.ShearX;
  params.ShearY = p.ShearY;
  params.TiltX = p.TiltX;
  params.TiltY = p.TiltY;
  params.BendAmplitude = p.BendAmplitude;
  params.BendWavelength = p.BendWavelength;
}

bool AlignPanel::drawPresetButtons() { return false; }

}  // namespace quev::app::align
