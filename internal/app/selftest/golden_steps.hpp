// The verdict of the golden end-to-end step over a defective unit, apart from the page it counts on.
#pragma once

#include <cstdint>

#include "app/selftest.hpp"

namespace quev::app::selftest {

inline constexpr int64_t kE2EStrokes = 10;

// The automatic tiny defects on the page, those a report box meets, and the report's defects.
struct e2eCounts {
  int64_t autoStrokes = 0, detected = 0, defects = 0;
};
// "golden-e2e-defects": 10 strokes, at least 7 detected, at most 6 extra; the four metrics also
// with the last two failures.
checkResult e2eVerdict(const e2eCounts& c);

}  // namespace quev::app::selftest
