// The two looks (light classic grey, dark) and the colour record custom-drawn widgets read.
#pragma once

#include <string_view>

#include "imgui.h"

namespace quev::ui {

// Packed colours: red in bits 0..7, green 8..15, blue 16..23, alpha 24..31.
constexpr ImU32 rgba(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
  return (ImU32(a & 255) << 24) | (ImU32(b & 255) << 16) | (ImU32(g & 255) << 8) | ImU32(r & 255);
}

// Each byte / 255.
ImVec4 PaletteVec4(ImU32 c);

// The library's current Text colour, packed.
ImU32 TextColor();

// The current theme's colours; the four text colours are floats, the rest packed.
struct ThemeColors {
  ImU32 viewerBg = 0, viewerBorder = 0;
  ImU32 plotBg = 0, plotGrid = 0, plotBar = 0, plotMark = 0;
  ImVec4 textDim{}, textWarn{}, textOK{}, textErr{};
  ImU32 face = 0, highlight = 0, light = 0, shadow = 0, darkShadow = 0;
  ImU32 window = 0, selection = 0, selectionText = 0;
  ImU32 caption = 0, captionGradient = 0, captionText = 0;
  // A disabled caption and its engraving, 1 px right and down; the caption keeps 3:1 on the face.
  ImU32 disabledText = 0, disabledEngrave = 0;
};

// All zero until the first ApplyTheme; replaced whole by each.
extern ThemeColors themePalette;

// "light" (exactly) selects the light theme, any other name the dark one: sets the library's
// colour preset, the style sizes in units of the current font size, the library colours the
// look needs, and replaces themePalette.
void ApplyTheme(std::string_view name);

}  // namespace quev::ui
