// Software rasterisation of draw lists for pixel tests and looks.
#include "ui/pixel_grid.hpp"

#include <algorithm>
#include <cmath>

namespace quev::ui {
namespace {

struct P {
  double x, y;
};

double edge(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// A pixel centre on an edge belongs to the triangle only for top and left edges, so the two
// triangles of a quad paint their shared diagonal once.
bool topLeft(P a, P b) { return (a.y == b.y && b.x < a.x) || b.y > a.y; }

ImU32 blend(ImU32 dst, const double src[4]) {
  const double a = std::clamp(src[3], 0.0, 1.0);
  auto ch = [&](int i) { return double((dst >> (8 * i)) & 255); };
  ImU32 out = 0;
  for (int i = 0; i < 3; ++i) {
    const double v = src[i] * 255.0 * a + ch(i) * (1 - a);
    out |= ImU32(std::clamp(std::lround(v), 0L, 255L)) << (8 * i);
  }
  const double oa = a * 255.0 + ch(3) * (1 - a);
  return out | ImU32(std::clamp(std::lround(oa), 0L, 255L)) << 24;
}

void channels(ImU32 c, double out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = double((c >> (8 * i)) & 255) / 255.0;
}

void triangle(PixelGrid& g, const ImDrawVert& v0, const ImDrawVert& v1, const ImDrawVert& v2, const ImVec4& clip,
              const GridTexture& tex) {
  const bool solid = v0.uv.x == v1.uv.x && v0.uv.x == v2.uv.x && v0.uv.y == v1.uv.y && v0.uv.y == v2.uv.y;
  if (!solid && tex.RGBA == nullptr) return;
  P a{v0.pos.x, v0.pos.y}, b{v1.pos.x, v1.pos.y}, c{v2.pos.x, v2.pos.y};
  const ImDrawVert* vs[3] = {&v0, &v1, &v2};
  double area = edge(a, b, c);
  if (area == 0 || !std::isfinite(area)) return;
  if (area < 0) {
    std::swap(b, c);
    std::swap(vs[1], vs[2]);
    area = -area;
  }
  const double minX = std::max({0.0, double(clip.x), std::min({a.x, b.x, c.x})});
  const double minY = std::max({0.0, double(clip.y), std::min({a.y, b.y, c.y})});
  const double maxX = std::min({double(g.W), double(clip.z), std::max({a.x, b.x, c.x})});
  const double maxY = std::min({double(g.H), double(clip.w), std::max({a.y, b.y, c.y})});
  if (!(minX < maxX && minY < maxY)) return;
  double col[3][4];
  for (int i = 0; i < 3; ++i) channels(vs[i]->col, col[i]);
  for (int y = int(std::floor(minY)); y < int(std::ceil(maxY)); ++y) {
    for (int x = int(std::floor(minX)); x < int(std::ceil(maxX)); ++x) {
      const P p{x + 0.5, y + 0.5};
      if (p.x < clip.x || p.x >= clip.z || p.y < clip.y || p.y >= clip.w) continue;
      const double w0 = edge(b, c, p), w1 = edge(c, a, p), w2 = edge(a, b, p);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      if ((w0 == 0 && !topLeft(b, c)) || (w1 == 0 && !topLeft(c, a)) || (w2 == 0 && !topLeft(a, b))) continue;
      const double l[3] = {w0 / area, w1 / area, w2 / area};
      double src[4];
      for (int k = 0; k < 4; ++k) src[k] = l[0] * col[0][k] + l[1] * col[1][k] + l[2] * col[2][k];
      if (!solid) {
        const double u = l[0] * vs[0]->uv.x + l[1] * vs[1]->uv.x + l[2] * vs[2]->uv.x;
        const double v = l[0] * vs[0]->uv.y + l[1] * vs[1]->uv.y + l[2] * vs[2]->uv.y;
        const int tx = std::clamp(int(u * tex.W), 0, tex.W - 1), ty = std::clamp(int(v * tex.H), 0, tex.H - 1);
        const uint8_t* t = tex.RGBA + (size_t(ty) * tex.W + tx) * 4;
        for (int k = 0; k < 4; ++k) src[k] *= t[k] / 255.0;
      }
      ImU32& d = g.Pix[size_t(y) * g.W + x];
      d = blend(d, src);
    }
  }
}

// Glyphs are quads a b c d with indices a b c a c d, axis-aligned in position and texture;
// anything else (fills, strokes) is stepped over a triangle at a time.
void quads(const ImDrawList& dl, std::vector<GlyphQuad>& out) {
  for (const ImDrawCmd& cmd : dl.CmdBuffer) {
    if (cmd.UserCallback != nullptr) continue;
    const ImDrawIdx* idx = dl.IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* v = dl.VtxBuffer.Data + cmd.VtxOffset;
    unsigned i = 0;
    while (i + 2 < cmd.ElemCount) {
      if (i + 5 < cmd.ElemCount && idx[i + 3] == idx[i] && idx[i + 4] == idx[i + 2]) {
        const ImDrawVert &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]], &d = v[idx[i + 5]];
        const bool shape = b.pos.x == c.pos.x && b.pos.y == a.pos.y && d.pos.x == a.pos.x && d.pos.y == c.pos.y &&
                           b.uv.x == c.uv.x && b.uv.y == a.uv.y && d.uv.x == a.uv.x && d.uv.y == c.uv.y;
        if (shape && (a.uv.x != c.uv.x || a.uv.y != c.uv.y)) {
          out.push_back({ImVec2(std::min(a.pos.x, c.pos.x), std::min(a.pos.y, c.pos.y)),
                         ImVec2(std::max(a.pos.x, c.pos.x), std::max(a.pos.y, c.pos.y)), a.col});
          i += 6;
          continue;
        }
      }
      i += 3;
    }
  }
}

}  // namespace

int PixelGrid::Count(ImU32 c) const { return int(std::count(Pix.begin(), Pix.end(), c)); }

void Rasterize(PixelGrid& grid, const ImDrawList& dl, const GridTexture& tex) {
  for (const ImDrawCmd& cmd : dl.CmdBuffer) {
    if (cmd.UserCallback != nullptr) continue;
    for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
      const ImDrawIdx* idx = dl.IdxBuffer.Data + cmd.IdxOffset + i;
      const ImDrawVert* v = dl.VtxBuffer.Data + cmd.VtxOffset;
      triangle(grid, v[idx[0]], v[idx[1]], v[idx[2]], cmd.ClipRect, tex);
    }
  }
}

PixelGrid Rasterize(const ImDrawData& dd, int w, int h, ImU32 background, const GridTexture& tex) {
  PixelGrid g;
  g.W = std::max(w, 0);
  g.H = std::max(h, 0);
  g.Pix.assign(size_t(g.W) * g.H, background);
  for (int i = 0; i < dd.CmdListsCount; ++i) Rasterize(g, *dd.CmdLists[i], tex);
  return g;
}

std::vector<GlyphQuad> TextQuads(const ImDrawList& dl) {
  std::vector<GlyphQuad> out;
  quads(dl, out);
  return out;
}

std::vector<GlyphQuad> TextQuads(const ImDrawData& dd) {
  std::vector<GlyphQuad> out;
  for (int i = 0; i < dd.CmdListsCount; ++i) quads(*dd.CmdLists[i], out);
  return out;
}

}  // namespace quev::ui
