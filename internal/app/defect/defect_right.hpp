// The cells of the defect page's right column: the material statistics and the defect list.
#pragma once

#include <array>
#include <string>

#include "inspect/params.hpp"
#include "inspect/report.hpp"

namespace quev::app::defect {

// At most this many rows of the defect list are shown.
inline constexpr int kMaxDefectRows = 500;

// Material numbers of the statistics rows: metal, sr, open, base.
inline constexpr std::array<int, 4> kMaterialRows{3, 1, 2, 0};

// The note below the defect list of n rows: the empty filter, the cut to 500, or nothing.
std::string defectListNote(size_t n);

// Column col of the statistics row of material m, with the limits of the current set.
std::string materialCell(const inspect::Report& rep, const inspect::Params& p, int m, int col);
// Column col of one defect's row.
std::string defectCell(const inspect::Defect& d, int col);

}  // namespace quev::app::defect
