// The live section's texts in Chinese, English and Korean.
#pragma once

#include <span>

#include "ui/palette.hpp"

namespace quev::app::studio {

std::span<const ui::TextRow> liveTexts();
// Merges the studio library's texts into the table.
void MergeTexts();

}  // namespace quev::app::studio
