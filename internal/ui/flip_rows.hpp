// Turning a picture upside down in place: GL reads rows from the bottom, pictures store them from the top.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quev::ui {

// Swaps row y with row rows - 1 - y for every y; each row is rowBytes long.
void FlipRows(uint8_t* pix, size_t rowBytes, int rows);

}  // namespace quev::ui
