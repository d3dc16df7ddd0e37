// A fingerprint of what a frame's draw data would put on the screen, for skipping the redraw of
// a frame that equals the one shown.
#pragma once

#include <cstdint>

struct ImDrawData;

namespace quev::ui {

// Equal for two frames whose vertices, indices, commands (clip rectangles, textures, offsets)
// and display rectangle are equal; the frame buffer size is part of it.
uint64_t DrawSignature(const ImDrawData& d, int fbW, int fbH);

}  // namespace quev::ui
