// Font set-up: the usable system faces merged into one font, with glyphs for the texts shown.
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
    // Chinese and Korean glyphs read well without horizontal oversampling, which would triple
    // their share of the atlas and of its build time.
    if (cfg.MergeMode) cfg.OversampleH = 1;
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
