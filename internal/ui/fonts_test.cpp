// Font set-up: the built-in font without files, glyphs from the texts, bad files skipped.
#include "ui/fonts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fsio.hpp"
#include "common/temp_dir.hpp"
#include "common/utf8.hpp"
#include "ui/headless.hpp"
#include "ui/pixel_grid.hpp"
#include "ui/units.hpp"

namespace quev::ui {
namespace {

const std::vector<std::string> kTexts = {"加载失败：{msg}", "로드 실패: {msg}", "⇔ 并排", "❐", "—", "「」"};

bool linuxSetInstalled() {
  for (const auto& f : fontPaths()) {
    if (!f.Alternative && !std::filesystem::exists(f.Path)) return false;
  }
  return true;
}

std::string readFont(const std::string& path) {
  auto d = common::ReadFile(path, kMaxFontFileBytes);
  return d ? *d : std::string();
}

TEST(Fonts, WithoutFilesTheBuiltInFontStays) {
  int added = -1;
  HeadlessContext ctx(400, 300, [&] { added = setupFonts(std::span<const FontFile>{}, kTexts); });
  EXPECT_EQ(added, 0);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_EQ(atlas->Fonts.Size, 1);
  EXPECT_NE(std::string(atlas->ConfigData[0].Name).find("ProggyClean"), std::string::npos);
  ImDrawData* dd = ctx.Frame([] { ImGui::Text("加载失败"); });
  EXPECT_NE(dd, nullptr);
}

TEST(Fonts, GlyphsComeFromTheTexts) {
  if (!linuxSetInstalled()) GTEST_SKIP() << "Debian font packages not installed";
  int added = 0;
  HeadlessContext ctx(400, 300, [&] { added = setupFonts(kTexts); });
  EXPECT_EQ(added, 3);  // DejaVu, Noto CJK, Nanum; the second Chinese choice is not needed
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  EXPECT_EQ(font->FontSize, uiFontSize);
  std::vector<std::string> wanted = kTexts;
  wanted.emplace_back(kFontSymbols);
  wanted.emplace_back("AzÄé¿");
  for (const auto& t : wanted) {
    std::string_view s = t;
    while (!s.empty()) {
      auto [r, n] = common::DecodeRune(s);
      s.remove_prefix(n);
      if (r == ' ') continue;
      EXPECT_NE(font->FindGlyphNoFallback(ImWchar(r)), nullptr) << t << " U+" << std::hex << unsigned(r);
    }
  }
  EXPECT_EQ(font->FindGlyphNoFallback(ImWchar(U'龘')), nullptr);  // in the face, not in the texts
  // Invalid UTF-8 and characters without a glyph draw the fallback.
  auto body = [] {
    ImGui::Begin("w");
    ImGui::TextUnformatted("bad \xff\xfe\xc3 龘 \xf0\x9f\x98\x80 end");
    ImGui::End();
  };
  ctx.Frame(body);  // a new window shows from its second frame
  ImDrawData* dd = ctx.Frame(body);
  EXPECT_GT(dd->TotalVtxCount, 0);
}

// Chinese and Korean glyphs stand as tall as the Latin capitals on the same line.
TEST(Fonts, IdeographsMatchTheLatinCapHeight) {
  if (!linuxSetInstalled()) GTEST_SKIP() << "Debian font packages not installed";
  const float saved = uiFontSize;
  SetFontPx(16);
  const std::string text = "H汉한";
  HeadlessContext ctx(200, 60, [&] { setupFonts(std::vector<std::string>{text}); });
  auto body = [&] {
    ImGui::GetForegroundDrawList()->AddText(ImVec2(10, 10), IM_COL32_WHITE, text.c_str());
  };
  ImDrawData* dd = ctx.Frame(body);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int tw = 0, th = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &tw, &th);
  const PixelGrid g = Rasterize(*dd, 200, 60, IM_COL32_BLACK, {pixels, tw, th});
  const std::vector<GlyphQuad> quads = TextQuads(*dd);
  ASSERT_EQ(quads.size(), 3u);
  // Ink rows of each glyph: pixels more than half lit.
  std::vector<int> tops, bottoms;
  for (const GlyphQuad& q : quads) {
    int top = 1000, bottom = -1;
    for (int y = 0; y < g.H; ++y)
      for (int x = int(q.Min.x); x < int(q.Max.x) + 1; ++x)
        if ((g.At(x, y) & 0xff) > 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, top);
    tops.push_back(top);
    bottoms.push_back(bottom);
  }
  const int h = bottoms[0] - tops[0] + 1;
  for (size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(bottoms[i] - tops[i] + 1, h, 1) << "glyph heights";
    EXPECT_NEAR(bottoms[i], bottoms[0], 1) << "on the baseline";
  }
  uiFontSize = saved;
}

// Characters met between frames are added to the atlas in place, drawn exactly as a full build
// with them would draw them.
TEST(Fonts, MetCharactersMatchAFullBuild) {
  if (!linuxSetInstalled()) GTEST_SKIP() << "Debian font packages not installed";
  const std::string fresh = "東京甲라인";
  struct glyph {
    ImFontGlyph g{};
    std::vector<unsigned char> alpha;
  };
  auto read = [](char32_t c) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImFontGlyph* g = atlas->Fonts[0]->FindGlyphNoFallback(ImWchar(c));
    glyph out;
    if (g == nullptr) return out;
    out.g = *g;
    const int x0 = int(std::lround(g->U0 * float(atlas->TexWidth))), y0 = int(std::lround(g->V0 * float(atlas->TexHeight)));
    const int x1 = int(std::lround(g->U1 * float(atlas->TexWidth))), y1 = int(std::lround(g->V1 * float(atlas->TexHeight)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) out.alpha.push_back(atlas->TexPixelsAlpha8[size_t(y) * size_t(atlas->TexWidth) + size_t(x)]);
    return out;
  };
  std::vector<glyph> inPlace, full;
  {
    HeadlessContext ctx(400, 300, [&] { setupFonts(kTexts); });
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const void* pixels = atlas->TexPixelsRGBA32;
    noteGlyphs(fresh);
    ASSERT_TRUE(rebuildFontsIfNeeded());
    EXPECT_EQ(atlas->TexPixelsRGBA32, pixels) << "added in place";
    EXPECT_FALSE(rebuildFontsIfNeeded()) << "nothing left to add";
    for (char32_t c : {U'東', U'京', U'甲', U'라', U'인'}) inPlace.push_back(read(c));
    ctx.Frame([&] { ImGui::GetForegroundDrawList()->AddText(ImVec2(0, 0), IM_COL32_WHITE, fresh.c_str()); });
  }
  {
    std::vector<std::string> texts = kTexts;
    texts.push_back(fresh);
    HeadlessContext ctx(400, 300, [&] { setupFonts(texts); });
    for (char32_t c : {U'東', U'京', U'甲', U'라', U'인'}) full.push_back(read(c));
  }
  for (size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(full[i].alpha.empty());
    EXPECT_FLOAT_EQ(inPlace[i].g.X0, full[i].g.X0);
    EXPECT_FLOAT_EQ(inPlace[i].g.Y0, full[i].g.Y0);
    EXPECT_FLOAT_EQ(inPlace[i].g.X1, full[i].g.X1);
    EXPECT_FLOAT_EQ(inPlace[i].g.Y1, full[i].g.Y1);
    EXPECT_FLOAT_EQ(inPlace[i].g.AdvanceX, full[i].g.AdvanceX);
    EXPECT_EQ(inPlace[i].alpha, full[i].alpha);
  }
}

TEST(Fonts, UnusableFilesAreSkippedBeforeTheAtlasSeesThem) {
  if (!linuxSetInstalled()) GTEST_SKIP() << "Debian font packages not installed";
  const std::vector<FontFile> paths = fontPaths();
  const std::string dejavu = readFont(paths[0].Path);
  ASSERT_FALSE(dejavu.empty());
  common::TempDir dir;
  auto write = [&](const std::string& name, const std::string& data) {
    std::string p = (dir.path() / name).string();
    std::ofstream(p, std::ios::binary) << data;
    return p;
  };
  // DejaVu with every character map record turned into a Macintosh one.
  std::string noUnicode = dejavu;
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(noUnicode[at + size_t(i)]);
    return v;
  };
  for (uint32_t t = 0, n = be(4, 2); t < n; ++t) {
    if (noUnicode.compare(12 + t * 16, 4, "cmap") != 0) continue;
    const uint32_t cmap = be(12 + t * 16 + 8, 4);
    for (uint32_t r = 0, m = be(cmap + 2, 2); r < m; ++r) {
      noUnicode[cmap + 4 + r * 8] = 0;
      noUnicode[cmap + 4 + r * 8 + 1] = 1;
    }
  }
  const struct {
    const char* name;
    FontFile file;
    bool valid;
  } cases[] = {
      {"no Unicode character map", {write("mac.ttf", noUnicode), 0}, false},
      {"empty", {write("empty.ttf", ""), 0}, false},
      {"text", {write("text.ttf", std::string(4000, 'x') + "not a font"), 0}, false},
      {"truncated directory", {write("head.ttf", dejavu.substr(0, 100)), 0}, false},
      {"truncated tables", {write("half.ttf", dejavu.substr(0, dejavu.size() / 2)), 0}, false},
      {"missing", {(dir.path() / "none.ttf").string(), 0}, false},
      {"face past a collection's end", {paths[1].Path, 40}, false},
      {"second face of a single font", {paths[0].Path, 1}, false},
      {"negative face", {paths[1].Path, -1}, false},
      {"single font", {paths[0].Path, 0}, true},
      {"collection face", {paths[1].Path, 2}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidFontFace(readFont(c.file.Path), c.file.Face), c.valid) << c.name;
    if (c.valid) continue;
    int added = -1;
    const std::vector<FontFile> one = {c.file};
    HeadlessContext ctx(100, 100, [&] { added = setupFonts(one, kTexts); });
    EXPECT_EQ(added, 0) << c.name;
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1) << c.name;
    EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt()) << c.name;
  }
}

TEST(Fonts, SecondChoiceOnlyWhenTheFirstIsMissing) {
  if (!linuxSetInstalled() || !std::filesystem::exists(fontPaths()[2].Path)) GTEST_SKIP() << "fonts not installed";
  const std::vector<FontFile> all = fontPaths();
  const struct {
    const char* name;
    std::vector<FontFile> files;
    int added;
  } cases[] = {
      {"first choice present", {all[1], all[2]}, 1},
      {"first choice missing", {{"/nonexistent/a.ttc", 2}, all[2]}, 1},
      {"base missing, others merge into the first found", {{"/nonexistent/a.ttf", 0}, all[1], all[3]}, 2},
  };
  for (const auto& c : cases) {
    int added = -1;
    HeadlessContext ctx(100, 100, [&] { added = setupFonts(c.files, kTexts); });
    EXPECT_EQ(added, c.added) << c.name;
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1) << c.name;  // one merged font
    EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(ImWchar(U'加')), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace quev::ui
