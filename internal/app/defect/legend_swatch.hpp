// One entry of a view legend: a colour square and its label.
#pragma once

#include <string_view>

#include "imgui.h"

namespace quev::app::defect {

// A 10 x 10 px square from (x, y) and the label at (x + 16, y - 2), screen pixels, not scaled.
void legendSwatch(ImDrawList* dl, ImU32 colour, std::string_view label, ImU32 labelColour, float x, float y);

}  // namespace quev::app::defect
