// The defect page's tile rule texts and the texts of its columns, focus and parameters window.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::defect {

std::span<const ui::TextRow> ruleTexts();
std::span<const ui::TextRow> columnTexts();
std::span<const ui::TextRow> selectionTexts();

}  // namespace quev::app::defect
