// The UI font size and the unit every size in the window scales with.
#pragma once

namespace quev::ui {

inline constexpr float kDefaultFontPx = 16.0f;
inline constexpr float kMinFontPx = 10.0f;
inline constexpr float kMaxFontPx = 28.0f;

// Pixels of the loaded fonts; written once at start-up, read everywhere after.
extern float uiFontSize;

// Sets uiFontSize: narrowed to 32 bits, then clamped to 10..28; NaN gives the default.
void SetFontPx(double px);

// v units in pixels: v × uiFontSize / 13, multiplied first.
float sc(float v);

}  // namespace quev::ui
