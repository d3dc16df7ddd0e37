// Font face checks made before the atlas sees a file: the library asserts on bad font data.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "ui/fonts.hpp"

// The rasteriser copy the GUI library builds its atlas with, private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "imstb_truetype.h"

namespace quev::ui {
namespace {

uint32_t be32(std::string_view d, size_t at) {
  auto b = [&](size_t i) { return uint32_t(static_cast<uint8_t>(d[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}
uint16_t be16(std::string_view d, size_t at) {
  return uint16_t(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1]));
}
constexpr uint32_t tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint32_t(uint8_t(t[3]));
}

struct Table {
  uint32_t off = 0, len = 0;
  bool found = false;
};

}  // namespace

bool ValidFontFace(std::string_view d, int face) {
  if (face < 0 || d.size() < 12) return false;
  size_t base = 0;
  if (be32(d, 0) == tag("ttcf")) {
    uint32_t n = be32(d, 8);
    if (uint32_t(face) >= n || 12 + uint64_t(face) * 4 + 4 > d.size()) return false;
    base = be32(d, 12 + size_t(face) * 4);
  } else if (face != 0) {
    return false;
  }
  if (base + 12 > d.size()) return false;
  uint32_t version = be32(d, base);
  if (version != 0x00010000 && version != tag("OTTO") && version != tag("true")) return false;
  uint32_t tables = be16(d, base + 4);
  if (base + 12 + uint64_t(tables) * 16 > d.size()) return false;
  Table cmap, head, hhea, hmtx, maxp, loca, glyf, cff;
  const std::pair<uint32_t, Table*> wanted[] = {
      {tag("cmap"), &cmap}, {tag("head"), &head}, {tag("hhea"), &hhea}, {tag("hmtx"), &hmtx},
      {tag("maxp"), &maxp}, {tag("loca"), &loca}, {tag("glyf"), &glyf}, {tag("CFF "), &cff}};
  for (uint32_t i = 0; i < tables; ++i) {
    size_t rec = base + 12 + size_t(i) * 16;
    uint32_t t = be32(d, rec), off = be32(d, rec + 8), len = be32(d, rec + 12);
    for (auto& [wt, tb] : wanted) {
      if (t != wt) continue;
      if (uint64_t(off) + len > d.size()) return false;
      *tb = {off, len, true};
    }
  }
  if (!cmap.found || !head.found || !hhea.found || !hmtx.found || !maxp.found) return false;
  if (!(loca.found && glyf.found) && !cff.found) return false;
  if (head.len < 54 || hhea.len < 36 || maxp.len < 6 || cmap.len < 4) return false;
  // A Unicode subtable (platform 0, or Windows with BMP or full repertoire) inside cmap.
  uint32_t subtables = be16(d, cmap.off + 2);
  if (4 + uint64_t(subtables) * 8 > cmap.len) return false;
  for (uint32_t i = 0; i < subtables; ++i) {
    size_t rec = cmap.off + 4 + size_t(i) * 8;
    uint16_t platform = be16(d, rec), encoding = be16(d, rec + 2);
    uint32_t off = be32(d, rec + 4);
    bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (unicode && uint64_t(off) + 4 > cmap.len) return false;
  }
  // Everything the rasteriser reads first lies inside the data: let the atlas's own rasteriser
  // accept the face (CFF outlines, character map) exactly as the atlas build will.
  stbtt_fontinfo info;
  const auto* bytes = reinterpret_cast<const unsigned char*>(d.data());
  return stbtt_GetFontOffsetForIndex(bytes, face) == int(base) && stbtt_InitFont(&info, bytes, int(base)) != 0;
}

float GlyphHeight(std::string_view d, int face, char32_t c, float px) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(d.data());
  stbtt_fontinfo info;
  const int off = stbtt_GetFontOffsetForIndex(bytes, face);
  if (off < 0 || stbtt_InitFont(&info, bytes, off) == 0) return 0;
  const int g = stbtt_FindGlyphIndex(&info, int(c));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (g == 0 || stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1) == 0) return 0;
  return float(y1 - y0) * stbtt_ScaleForPixelHeight(&info, px);
}

RasterGlyph RasterizeGlyph(std::string_view d, int face, char32_t c, float px) {
  RasterGlyph r;
  const auto* bytes = reinterpret_cast<const unsigned char*>(d.data());
  stbtt_fontinfo info;
  const int off = stbtt_GetFontOffsetForIndex(bytes, face);
  if (off < 0 || stbtt_InitFont(&info, bytes, off) == 0) return r;
  const int g = stbtt_FindGlyphIndex(&info, int(c));
  if (g == 0) return r;
  const float scale = stbtt_ScaleForPixelHeight(&info, px);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
  stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &x0, &y0, &x1, &y1);
  stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
  r.W = x1 - x0;
  r.H = y1 - y0;
  r.X0 = float(x0);
  r.Y0 = float(y0);
  r.Advance = scale * float(advance);
  r.Alpha.assign(size_t(std::max(r.W, 0)) * size_t(std::max(r.H, 0)), 0);
  if (r.W > 0 && r.H > 0) stbtt_MakeGlyphBitmap(&info, r.Alpha.data(), r.W, r.H, r.W, scale, scale, g);
  r.Ok = true;
  return r;
}

bool FaceHasGlyph(std::string_view d, int face, char32_t c) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(d.data());
  stbtt_fontinfo info;
  const int off = stbtt_GetFontOffsetForIndex(bytes, face);
  return off >= 0 && stbtt_InitFont(&info, bytes, off) != 0 && stbtt_FindGlyphIndex(&info, int(c)) != 0;
}

}  // namespace quev::ui
