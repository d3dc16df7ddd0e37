// The exclusion-region section's text table.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::defect {

std::span<const ui::TextRow> userMaskTexts();

}  // namespace quev::app::defect
