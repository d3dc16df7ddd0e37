// The texts of the hand-loaded image section and of the session files.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::defect {

std::span<const ui::TextRow> manualTexts();
std::span<const ui::TextRow> sessionTexts();

}  // namespace quev::app::defect
