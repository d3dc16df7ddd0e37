// Learning grey limits from a good image.
#pragma once

#include "common/error.hpp"
#include "inspect/input.hpp"
#include "inspect/params.hpp"

namespace quev::inspect {

// A copy of params in which every enabled material with pixels gets Low = floor(mean - k s)
// and High = ceil(mean + k s), clamped to 0..255.
common::Result<Params> Learn(const ImageView& img, const RegionsView& reg, const Params& params, double k);

}  // namespace quev::inspect
