// Software rasterisation of draw lists into a small pixel grid, for tests that check pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "imgui.h"

namespace quev::ui {

struct PixelGrid {
  int W = 0, H = 0;
  std::vector<ImU32> Pix;  // packed like the draw lists' colours, row by row
  ImU32 At(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H ? Pix[size_t(y) * W + x] : 0; }
  int Count(ImU32 c) const;
};

// An RGBA8 texture for textured triangles (the font atlas); without one they are skipped.
struct GridTexture {
  const uint8_t* RGBA = nullptr;
  int W = 0, H = 0;
};

// Paints each triangle over the pixels whose centres it covers (top-left rule, inside the
// command's clip rectangle), in draw order with alpha blending. A triangle whose three texture
// coordinates are equal is solid (fills and edges); others sample tex, when given.
void Rasterize(PixelGrid& grid, const ImDrawList& dl, const GridTexture& tex = {});
PixelGrid Rasterize(const ImDrawData& dd, int w, int h, ImU32 background = 0, const GridTexture& tex = {});

// One textured quad of text as drawn: its screen rectangle and colour.
struct GlyphQuad {
  ImVec2 Min, Max;
  ImU32 Col = 0;
};
std::vector<GlyphQuad> TextQuads(const ImDrawList& dl);
std::vector<GlyphQuad> TextQuads(const ImDrawData& dd);

}  // namespace quev::ui
