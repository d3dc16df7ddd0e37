// What the alignment bench steps compute beyond the bench's own state: the casual boxes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/roi.hpp"

namespace quev::app::selftest {

// Four boxes placed without regard to the board, given on a 5860 x 4020 frame and scaled per
// axis to a w x h scene.
std::vector<core::AlignRoi> casualRois(int64_t w, int64_t h);

}  // namespace quev::app::selftest
