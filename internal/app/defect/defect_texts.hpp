// The defect page's text tables: the page's own keys and the alignment explanation's.
#pragma once

#include <span>

#include "ui/palette.hpp"

namespace quev::app::defect {

std::span<const ui::TextRow> pageTexts();
std::span<const ui::TextRow> explainTexts();

// Merges both tables into the shell's; start-up only.
void MergeTexts();

}  // namespace quev::app::defect
