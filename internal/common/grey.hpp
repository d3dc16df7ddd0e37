// Grey of one colour, shared by every image reader so they all agree on it.
#pragma once

#include <cstdint>

namespace quev::common {

// Channels widened to 16 bits (v * 0x101 for 8-bit data), alpha already applied: the BT.601
// luma weights in 16-bit fixed point, shifted down to 8 bits.
inline uint8_t GreyOf16(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint8_t>((19595u * r + 38470u * g + 7471u * b + 32768u) >> 24);
}

}  // namespace quev::common
