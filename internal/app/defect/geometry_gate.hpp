// Whether the page's capture is geometrically warped, which stops drawing on it.
#pragma once

#include <cmath>

#include "app/defect/defect_panel.hpp"

namespace quev::app::defect {

// A geometric field that is not a number counts as warped, a NaN bend included.
inline bool pageWarped(const DefectPanel& p) {
  const core::WarpParams& w = p.warp;
  return !w.GeometryIdentity() || std::isnan(w.BendAmplitude) || std::isnan(w.BendWavelength);
}

}  // namespace quev::app::defect
