// Operator sentences for an alignment that is not usable.
#pragma once

#include <string>
#include <vector>

#include "app/defect/defect_align.hpp"
#include "core/verdict.hpp"

namespace quev::app::defect {

// A few translated lines, one per line feed: what was drawn and found, missing light, which
// boxes failed and why, the engine's reasons, and one hint. Empty for no outcome and for a
// clean usable one. drawn is the number of boxes the caller counts as drawn.
std::string explainAlign(const AlignOutcome* outcome, int drawn);

// The non-empty reason messages, one per line.
std::string joinReasons(const std::vector<core::AlignVerdictReason>& reasons);
// Up to four names joined by the ideographic comma, an ellipsis after the fourth.
std::string joinNames(const std::vector<std::string>& names);
// The channel's translated name; red for anything but 1 and 2.
std::string channelName(int channel);

}  // namespace quev::app::defect
