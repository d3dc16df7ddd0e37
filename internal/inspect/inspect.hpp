// The inspection of one grey channel against its material map and settings.
#pragma once

#include "common/error.hpp"
#include "inspect/input.hpp"
#include "inspect/params.hpp"
#include "inspect/report.hpp"

namespace quev::inspect {

// Validates the inputs and the settings, then flags, groups and reports the defects.
common::Result<Report> Inspect(const ImageView& img, const RegionsView& reg, const Params& params);

}  // namespace quev::inspect
