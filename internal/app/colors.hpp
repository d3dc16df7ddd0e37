// Overlay colours of the pages, packed as the GUI library packs them (alpha high, then blue, green, red).
#pragma once

#include <cstdint>

namespace quev::app {

inline constexpr uint32_t colOrange = 0xff008cff;
inline constexpr uint32_t colAzure = 0xffffa050;
inline constexpr uint32_t colGreen = 0xff00ff00;
inline constexpr uint32_t colRed = 0xff0000ff;
inline constexpr uint32_t colYellow = 0xff00ffff;
inline constexpr uint32_t colCyan = 0xffffff00;
inline constexpr uint32_t colGrey = 0xff808080;
inline constexpr uint32_t colWhite = 0xffffffff;
inline constexpr uint32_t colRedFill = 0x400000ff;

}  // namespace quev::app
