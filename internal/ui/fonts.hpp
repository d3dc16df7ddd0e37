// The UI fonts: the system faces in load order and the atlas set-up from the texts shown.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImFontAtlas;

namespace quev::ui {

struct FontFile {
  std::string Path;
  int Face = 0;  // face index inside a collection (.ttc)
  // Loaded only when the entry before it was not (a second choice for the same script).
  bool Alternative = false;
};

// Latin, Chinese (or its second choice) and Korean faces at Debian's font locations.
std::vector<FontFile> fontPaths();

// Characters drawn outside the text tables; always given glyphs.
inline constexpr std::string_view kFontSymbols = "—×□❐…";

// Largest font file read (the CJK collection is about 19 MB).
inline constexpr uint64_t kMaxFontFileBytes = 64ull << 20;

// True when data holds a readable TrueType/OpenType face number face: the table directory and
// the tables a rasteriser needs lie inside the data, and a Unicode character map exists.
bool ValidFontFace(std::string_view data, int face);

// The hook the window layer calls once after the GUI context exists: adds every usable face of
// fontPaths() at uiFontSize pixels to the current atlas, the first as the base and the others
// merged into it, with glyphs for Basic Latin, Latin-1, every character of texts and
// kFontSymbols. Missing or unusable files are skipped silently; with none the built-in font
// stays. Returns the number of faces added.
int setupFonts(std::span<const std::string> texts);
int setupFonts(std::span<const FontFile> files, std::span<const std::string> texts);

// Characters the program draws beyond the texts (machine and model names, paths, typed text):
// those the loaded faces hold and the current atlas lacks are noted for the next rebuild.
void noteGlyphs(std::string_view text);
// Between frames: rebuilds the current atlas with the noted characters; true when it did, and
// the window layer then uploads the atlas anew.
bool rebuildFontsIfNeeded();
// The context that owns the atlas ends: what was kept for it goes.
void forgetFonts(const ImFontAtlas* atlas);

// One glyph as the atlas rasterises it without oversampling: its coverage (W x H bytes), the
// offset of its top-left corner from the pen on the baseline, and its advance.
struct RasterGlyph {
  bool Ok = false;
  int W = 0, H = 0;
  float X0 = 0, Y0 = 0, Advance = 0;
  std::vector<unsigned char> Alpha;
};
RasterGlyph RasterizeGlyph(std::string_view data, int face, char32_t c, float px);

// True when the face holds a glyph for c (data checked by ValidFontFace).
bool FaceHasGlyph(std::string_view data, int face, char32_t c);
// The height of c's outline box in pixels when the face is loaded at px; 0 without the glyph.
float GlyphHeight(std::string_view data, int face, char32_t c, float px);

// The size a merged face is loaded at so that its ideographs (国, else 한) stand as tall as the
// base face's capitals (H); px when either glyph is missing. Baselines stay aligned: the GUI
// library places merged glyphs on the base face's baseline.
float MergedFacePx(std::string_view base, int baseFace, std::string_view merged, int mergedFace, float px);

}  // namespace quev::ui
