// Judging a set of box matches: the engine's own step behind the alignment report.
#pragma once

#include <vector>

#include "core/verdict.hpp"

namespace quev::core {

// The report of a set of box matches: the robust fit through the located ones, residuals,
// mean score, level and reasons.
AlignReport judgeMatches(std::vector<RoiMatch> matches, const AlignConfig& cfg);

}  // namespace quev::core
