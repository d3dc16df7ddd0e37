// The tile rules of one material in the detection parameters window.
#pragma once

#include "inspect/params.hpp"

namespace quev::app::defect {

// The absolute and percent tile rules of material m, edited in place; true when changed.
bool drawMaterialRules(int m, inspect::MaterialParams& mp);

}  // namespace quev::app::defect
