// The defect page's text tables: the page's own keys and the alignment explanation's.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::defect {

std::span<const ui::TextRow> pageTexts();
std::span<const ui::TextRow> explainTexts();
// The capture source's messages that the page's jobs set.
std::span<const ui::TextRow> captureTexts();

// The misalignment section's, its presets' and the capture summary's texts.
std::span<const ui::TextRow> warpTexts();

// The virtual product section's texts.
std::span<const ui::TextRow> virtualTexts();

// Merges the tables into the shell's; start-up only.
void MergeTexts();

}  // namespace quev::app::defect
