// Edits the selection editor applies to each selected defect stroke.
#pragma once

#include <functional>

#include "core/strokes.hpp"

namespace quev::app::defect {

// Weaker ("More hidden") and stronger ("Clearer"): the amplitude of relative and absolute
// strokes and the size of spots and lines; targets keep their grey value.
void makeWeaker(core::DefectStroke& s);
void makeStronger(core::DefectStroke& s);
// Switches the amplitude mode, filling in a missing value of the new mode.
void setAmplitudeMode(core::DefectStroke& s, core::DefectAmplitude mode);
// The value slider's edit: the field of the mode the first selected stroke shows, on every
// selected stroke whatever its own mode.
std::function<void(core::DefectStroke&)> valueEdit(core::DefectAmplitude shown, double v);

}  // namespace quev::app::defect
