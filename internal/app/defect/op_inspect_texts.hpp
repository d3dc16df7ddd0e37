// The operator inspection page's text table.
#pragma once

#include <span>

#include "ui/palette.hpp"

namespace quev::app::defect {

std::span<const ui::TextRow> opInspectTexts();

}  // namespace quev::app::defect
