// Font set-up: the usable system faces merged into one font, with glyphs for the texts shown.
#include "ui/fonts.hpp"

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
  atlasFonts& f = fontsByAtlas()[atlas];
  f = atlasFonts{};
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
  for (const auto& t : f.texts) noteGlyphs(t);
  f.have.merge(f.pending);
  f.pending.clear();
  buildRanges(f);
  addFaces(atlas, f);
  return int(f.faces.size());
}

void noteGlyphs(std::string_view text) {
  if (gFontThread.load() != std::this_thread::get_id() || ImGui::GetCurrentContext() == nullptr) return;
  auto it = fontsByAtlas().find(ImGui::GetIO().Fonts);
  if (it == fontsByAtlas().end() || it->second.faces.empty()) return;
  atlasFonts& f = it->second;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    auto [c, n] = common::DecodeRune(text.substr(i));
    i += n > 0 ? n : 1;
    if (c > 0xffff || f.have.contains(c) || f.pending.contains(c)) continue;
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
  f.have.merge(f.pending);
  f.pending.clear();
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
