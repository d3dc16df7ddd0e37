// Row flip in place through one row of scratch space.
#include "ui/flip_rows.hpp"

#include <cstring>
#include <vector>

namespace quev::ui {

void FlipRows(uint8_t* pix, size_t rowBytes, int rows) {
  if (pix == nullptr || rows < 2 || rowBytes == 0) return;
  std::vector<uint8_t> tmp(rowBytes);
  for (int y = 0; y < rows / 2; ++y) {
    uint8_t* a = pix + size_t(y) * rowBytes;
    uint8_t* b = pix + size_t(rows - 1 - y) * rowBytes;
    std::memcpy(tmp.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, tmp.data(), rowBytes);
  }
}

}  // namespace quev::ui
