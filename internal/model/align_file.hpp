// The machine's alignment boxes from its AlignSpec file text.
#pragma once

#include <string_view>
#include <vector>

#include "core/roi.hpp"

namespace quev::model {

// Boxes of the first Unit element, in file order: Params of Type 0 with ID, Left, Top, Right
// and Bottom and a positive size, named "P" and the ID digits as written.
std::vector<core::AlignRoi> ParseAlignSpec(std::string_view text);

}  // namespace quev::model
