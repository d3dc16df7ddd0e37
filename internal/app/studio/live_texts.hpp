// The studio library's texts in Chinese, English and Korean.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::studio {

std::span<const ui::TextRow> liveTexts();
// The studio's own live-link and scenario sections.
std::span<const ui::TextRow> studioTexts();
// The teach page's capture section and the studio's output panel.
std::span<const ui::TextRow> captureTexts();
// Merges the studio library's texts into the table.
void MergeTexts();

}  // namespace quev::app::studio
