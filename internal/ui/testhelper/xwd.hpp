// Reads an X window dump (the screen file of the tests' X server) into RGB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace quev::ui::testing {

struct Screen {
  int W = 0, H = 0;
  std::vector<uint8_t> RGB;  // W*H*3, top row first
  // The pixel at (x, y) as 0xRRGGBB; 0 outside.
  uint32_t At(int x, int y) const;
};

// A 24- or 32-bit TrueColor ZPixmap dump; anything else, or a short file, is an error.
common::Result<Screen> ReadXwd(const std::string& path);

}  // namespace quev::ui::testing
