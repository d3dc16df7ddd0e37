// Font set-up: the usable system faces merged into one font, with glyphs for the texts shown.
#include "ui/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <map>
#include <thread>
#include <unordered_set>
#include <utility>

#include "common/fsio.hpp"
#include "common/utf8.hpp"
#include "imgui.h"
#include "ui/units.hpp"

namespace quev::ui {
namespace {

// What an atlas was set up with, kept so that it can be rebuilt with more characters.
struct atlasFonts {
  std::vector<std::pair<FontFile, std::string>> faces;  // the file data, owned here
  std::vector<std::string> texts;
  std::unordered_set<char32_t> have, pending;
  // Bit per character of the basic plane: in have or pending (the per-frame check reads this).
  std::vector<uint64_t> seen = std::vector<uint64_t>(0x10000 / 64);
  bool isSeen(char32_t c) const { return (seen[c >> 6] >> (c & 63)) & 1; }
  void markSeen(char32_t c) { seen[c >> 6] |= uint64_t(1) << (c & 63); }
  ImVector<ImWchar> ranges;  // must outlive the atlas build
};

// The thread that set the fonts up and draws; texts formatted on other threads are not noted.
std::atomic<std::thread::id> gFontThread{};

std::map<const ImFontAtlas*, atlasFonts>& fontsByAtlas() {
  static std::map<const ImFontAtlas*, atlasFonts> m;
  return m;
}

void buildRanges(atlasFonts& f) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(ImGui::GetIO().Fonts->GetGlyphRangesDefault());  // Basic Latin and Latin-1
  for (const auto& t : f.texts) builder.AddText(t.data(), t.data() + t.size());
  builder.AddText(kFontSymbols.data(), kFontSymbols.data() + kFontSymbols.size());
  for (char32_t c : f.have)
    if (c <= 0xffff) builder.AddChar(ImWchar(c));
  f.ranges.clear();
  builder.BuildRanges(&f.ranges);
}

void addFaces(ImFontAtlas* atlas, atlasFonts& f) {
  for (size_t i = 0; i < f.faces.size(); ++i) {
    auto& [file, data] = f.faces[i];
    ImFontConfig cfg;
    cfg.FontNo = file.Face;
    cfg.MergeMode = i > 0;
    const float px = i > 0 ? MergedFacePx(f.faces[0].second, f.faces[0].first.Face, data, file.Face, uiFontSize)
                           : uiFontSize;
    // Chinese and Korean glyphs read well without horizontal oversampling, which would triple
    // their share of the atlas and of its build time.
    if (cfg.MergeMode) cfg.OversampleH = 1;
    cfg.FontDataOwnedByAtlas = false;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%.39s", std::filesystem::path(file.Path).filename().c_str());
    atlas->AddFontFromMemoryTTF(data.data(), int(data.size()), px, &cfg, f.ranges.Data);
  }
}

// Adds the pending characters of merged faces to the built atlas in place: rasterised into the
// free rows below what the build packed, the texture data updated, the glyphs added to the one
// font. False, with nothing changed, when a character comes from the base face (oversampled),
// the atlas has another shape or the free rows do not hold them; the caller then rebuilds.
bool addInPlace(ImFontAtlas* atlas, atlasFonts& f) {
  if (atlas->Fonts.Size != 1 || atlas->TexPixelsAlpha8 == nullptr || atlas->TexPixelsRGBA32 == nullptr ||
      atlas->ConfigData.Size != int(f.faces.size()))
    return false;
  ImFont* font = atlas->Fonts[0];
  const int tw = atlas->TexWidth, th = atlas->TexHeight, pad = atlas->TexGlyphPadding;
  int used = 0;
  for (const ImFontGlyph& g : font->Glyphs) used = std::max(used, int(std::ceil(g.V1 * float(th))));
  for (const ImFontAtlasCustomRect& r : atlas->CustomRects) used = std::max(used, int(r.Y) + int(r.Height));

  struct placed {
    char32_t c;
    size_t face;
    RasterGlyph g;
    int x, y;
  };
  std::vector<placed> todo;
  int x = pad, y = used + pad, row = 0;
  std::vector<char32_t> chars(f.pending.begin(), f.pending.end());
  std::sort(chars.begin(), chars.end());
  for (char32_t c : chars) {
    size_t face = 0;
    while (face < f.faces.size() && !FaceHasGlyph(f.faces[face].second, f.faces[face].first.Face, c)) ++face;
    if (face == 0 || face == f.faces.size()) return false;  // the base face is oversampled
    const ImFontConfig& cfg = atlas->ConfigData[int(face)];
    if (cfg.OversampleH != 1 || cfg.OversampleV != 1) return false;
    RasterGlyph g = RasterizeGlyph(f.faces[face].second, f.faces[face].first.Face, c, cfg.SizePixels);
    if (!g.Ok) return false;
    if (x + g.W + pad > tw) {
      x = pad;
      y += row + pad;
      row = 0;
    }
    if (y + g.H + pad > th) return false;
    todo.push_back({c, face, std::move(g), x, y});
    x += todo.back().g.W + pad;
    row = std::max(row, todo.back().g.H);
  }
  const float offY = std::floor(font->Ascent + 0.5f);
  for (const placed& p : todo) {
    const ImFontConfig& cfg = atlas->ConfigData[int(p.face)];
    for (int r = 0; r < p.g.H; ++r)
      for (int c = 0; c < p.g.W; ++c) {
        const unsigned char a = p.g.Alpha[size_t(r) * size_t(p.g.W) + size_t(c)];
        const size_t at = size_t(p.y + r) * size_t(tw) + size_t(p.x + c);
        atlas->TexPixelsAlpha8[at] = a;
        atlas->TexPixelsRGBA32[at] = IM_COL32(255, 255, 255, a);
      }
    font->AddGlyph(&cfg, ImWchar(p.c), p.g.X0 + cfg.GlyphOffset.x, p.g.Y0 + cfg.GlyphOffset.y + offY,
                   p.g.X0 + float(p.g.W) + cfg.GlyphOffset.x, p.g.Y0 + float(p.g.H) + cfg.GlyphOffset.y + offY,
                   float(p.x) / float(tw), float(p.y) / float(th), float(p.x + p.g.W) / float(tw),
                   float(p.y + p.g.H) / float(th), p.g.Advance);
  }
  font->BuildLookupTable();
  return true;
}

}  // namespace

float MergedFacePx(std::string_view base, int baseFace, std::string_view merged, int mergedFace, float px) {
  const float cap = GlyphHeight(base, baseFace, U'H', px);
  float ideograph = GlyphHeight(merged, mergedFace, U'国', px);
  if (ideograph <= 0) ideograph = GlyphHeight(merged, mergedFace, U'한', px);
  if (cap <= 0 || ideograph <= 0) return px;
  return px * cap / ideograph;
}

std::vector<FontFile> fontPaths() {
  return {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, false},
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, false},  // simplified Chinese
      {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0, true},
      {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0, false},
  };
}

int setupFonts(std::span<const std::string> texts) {
  auto files = fontPaths();
  return setupFonts(files, texts);
}

int setupFonts(std::span<const FontFile> files, std::span<const std::string> texts) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  fontsByAtlas().erase(atlas);  // made anew: an assigned ImVector copies from a null buffer
  atlasFonts& f = fontsByAtlas()[atlas];
  gFontThread = std::this_thread::get_id();
  f.texts.assign(texts.begin(), texts.end());
  bool previousLoaded = false;
  for (const auto& file : files) {
    if (file.Alternative && previousLoaded) continue;  // the first choice is there
    previousLoaded = false;
    auto data = common::ReadFile(file.Path, kMaxFontFileBytes);
    if (!data || !ValidFontFace(*data, file.Face)) continue;
    f.faces.emplace_back(file, std::move(*data));
    previousLoaded = true;
  }
  buildRanges(f);
  // What the ranges load (Latin-1 and the symbols too) is in the atlas already.
  for (int r = 0; r + 1 < f.ranges.Size && f.ranges[r] != 0; r += 2)
    for (char32_t c = f.ranges[r]; c <= f.ranges[r + 1]; ++c) f.markSeen(c);
  addFaces(atlas, f);
  return int(f.faces.size());
}

void noteGlyphs(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) < 0x80) ++first;
  if (first == text.size()) return;  // plain ASCII: always in the atlas
  if (gFontThread.load() != std::this_thread::get_id() || ImGui::GetCurrentContext() == nullptr) return;
  auto it = fontsByAtlas().find(ImGui::GetIO().Fonts);
  if (it == fontsByAtlas().end() || it->second.faces.empty()) return;
  atlasFonts& f = it->second;
  text.remove_prefix(first);
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    auto [c, n] = common::DecodeRune(text.substr(i));
    i += n > 0 ? n : 1;
    if (c > 0xffff || f.isSeen(c)) continue;
    f.markSeen(c);
    for (const auto& [file, data] : f.faces)
      if (FaceHasGlyph(data, file.Face, c)) {
        f.pending.insert(c);
        break;
      }
    if (!f.pending.contains(c)) f.have.insert(c);  // no face has it: never asked again
  }
}

void forgetFonts(const ImFontAtlas* atlas) { fontsByAtlas().erase(atlas); }

bool rebuildFontsIfNeeded() {
  if (gFontThread.load() != std::this_thread::get_id() || ImGui::GetCurrentContext() == nullptr) return false;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  auto it = fontsByAtlas().find(atlas);
  if (it == fontsByAtlas().end() || it->second.pending.empty()) return false;
  atlasFonts& f = it->second;
  const bool inPlace = addInPlace(atlas, f);
  f.have.merge(f.pending);
  f.pending.clear();
  if (inPlace) return true;  // a later full build takes them from have
  const ImTextureID tex = atlas->TexID;
  atlas->Clear();
  buildRanges(f);
  addFaces(atlas, f);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
  atlas->SetTexID(tex);
  return true;
}

}  // namespace quev::ui
