// The alignment-box pages' text table.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::align {

std::span<const ui::TextRow> flowTexts();

}  // namespace quev::app::align
