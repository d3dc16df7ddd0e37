// The lines of the probe report: what the box holds per material and why it was or was not
// reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inspect/params.hpp"
#include "inspect/probe.hpp"

namespace quev::app::defect {

// With the channel's parameters as they are now; the empty note without a probe or box.
std::vector<std::string> probeLines(const std::optional<inspect::ProbeReport>& probe, const inspect::Params& params);

}  // namespace quev::app::defect
