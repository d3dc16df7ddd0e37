// The alignment-box pages' text table.
#pragma once

#include <span>

#include "ui/palette.hpp"

namespace quev::app::align {

std::span<const ui::TextRow> flowTexts();

}  // namespace quev::app::align
