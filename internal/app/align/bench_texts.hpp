// The alignment bench's text tables: the page's own and the alignment view's.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app::align {

std::span<const ui::TextRow> benchTexts();
std::span<const ui::TextRow> benchViewTexts();

}  // namespace quev::app::align
