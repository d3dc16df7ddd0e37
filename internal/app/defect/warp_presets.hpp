// The named misalignments, the warped test of a page's warp and the one-line summary of a
// capture's misalignment.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/warp.hpp"
#include "snap/meta.hpp"

namespace quev::app::defect {

struct warpPreset {
  std::string_view id;  // its label key is "warp.preset." + id
  core::WarpParams params;
};

// "none", "slight", "severe", "lift", "camera", in that order.
std::span<const warpPreset> warpPresets();
// The preset with exactly that identifier; the identity for any other text.
core::WarpParams warpPresetByID(std::string_view id);

// The geometry is not the identity; a geometric field that is not a number counts as warped
// even where the identity test would let it pass (a NaN bend).
bool warpedGeometry(const core::WarpParams& w);

// Copies the ten geometric fields of from into to; the photometric ones and occlusions stay.
void copyGeometry(core::WarpParams& to, const core::WarpParams& from);

// "dx=… dy=… rot=…° scale=… shear=(…,…) tilt=(…,…) bend=…@…", "—" for a value that is not finite.
std::string warpSummary(const snap::Warp& w);

}  // namespace quev::app::defect
