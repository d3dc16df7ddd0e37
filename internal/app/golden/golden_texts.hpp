// The golden page's text table.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::golden {

std::span<const ui::TextRow> goldenTexts();

// Merges the table into the shell's; start-up only.
void MergeTexts();

}  // namespace quev::app::golden
