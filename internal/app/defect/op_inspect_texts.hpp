// The operator inspection page's text table.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::defect {

std::span<const ui::TextRow> opInspectTexts();

}  // namespace quev::app::defect
