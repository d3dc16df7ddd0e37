// Merging text tables written as rows of key and three languages.
#pragma once

#include <span>

#include "ui/text_row.hpp"

namespace quev::app {

// One Messages call with the rows' Chinese, English and Korean columns; start-up only.
void MergeRows(std::span<const ui::TextRow> rows);

}  // namespace quev::app
