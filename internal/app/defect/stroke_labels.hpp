// One-line labels of the page's strokes and the outline colour of a coloured defect stroke.
#pragma once

#include <cstdint>
#include <string>

#include "app/defect/stroke_entry.hpp"
#include "core/strokes.hpp"

namespace quev::app::defect {

// Kind, shape, size, amplitude and position; strokeLabel adds the colour when there is one.
std::string strokeLabelBase(const core::DefectStroke& s);
std::string strokeLabel(const core::DefectStroke& s);
// A foreign-object or contamination stroke.
std::string sceneStrokeLabel(const core::SceneStroke& s);
// The row of one list entry: either label, empty for an entry with neither stroke.
std::string entryLabel(const strokeEntry& e);

// The colour's hue at full brightness, opaque; grey without any positive component.
uint32_t colorOutline(double r, double g, double b);

}  // namespace quev::app::defect
