// Font set-up: face checks before the atlas sees a file, glyph ranges from the texts used.
#include "ui/fonts.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "common/fsio.hpp"
#include "imgui.h"
#include "ui/units.hpp"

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

// The glyph ranges must outlive the atlas build; one set per atlas, replaced on each set-up.
std::map<const ImFontAtlas*, ImVector<ImWchar>>& rangesByAtlas() {
  static std::map<const ImFontAtlas*, ImVector<ImWchar>> m;
  return m;
}

}  // namespace

std::vector<FontFile> fontPaths() {
  return {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, false},
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, false},  // simplified Chinese
      {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0, true},
      {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0, false},
  };
}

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
    if (unicode && uint64_t(off) + 4 <= cmap.len) return true;
  }
  return false;
}

int setupFonts(std::span<const std::string> texts) {
  auto files = fontPaths();
  return setupFonts(files, texts);
}

int setupFonts(std::span<const FontFile> files, std::span<const std::string> texts) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas->GetGlyphRangesDefault());  // Basic Latin and Latin-1
  for (const auto& t : texts) builder.AddText(t.data(), t.data() + t.size());
  builder.AddText(kFontSymbols.data(), kFontSymbols.data() + kFontSymbols.size());
  ImVector<ImWchar>& ranges = rangesByAtlas()[atlas];
  ranges.clear();
  builder.BuildRanges(&ranges);

  int added = 0;
  bool previousLoaded = false;
  for (const auto& f : files) {
    if (f.Alternative && previousLoaded) continue;  // the first choice is there
    previousLoaded = false;
    auto data = common::ReadFile(f.Path, kMaxFontFileBytes);
    if (!data || !ValidFontFace(*data, f.Face)) continue;
    // The atlas owns and frees the copy.
    void* owned = IM_ALLOC(data->size());
    std::memcpy(owned, data->data(), data->size());
    ImFontConfig cfg;
    cfg.FontNo = f.Face;
    cfg.MergeMode = added > 0;
    cfg.FontDataOwnedByAtlas = true;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%.39s", std::filesystem::path(f.Path).filename().c_str());
    if (atlas->AddFontFromMemoryTTF(owned, int(data->size()), uiFontSize, &cfg, ranges.Data) == nullptr) {
      continue;
    }
    ++added;
    previousLoaded = true;
  }
  return added;
}

}  // namespace quev::ui
