#include "core/tiff.hpp"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace quev::core {
namespace {
namespace fs = std::filesystem;

struct Layout {
  uint16_t bps = 8, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, compression = COMPRESSION_NONE;
  bool tiled = false;
  bool alpha = false;
};

// Writes a w x h TIFF whose sample s of pixel i is value(i, s).
fs::path WriteTiff(const std::string& name, uint32_t w, uint32_t h, const Layout& l,
                   const std::function<uint32_t(uint32_t, uint32_t)>& value) {
  fs::path p = fs::temp_directory_path() / ("tifftest-" + std::to_string(::getpid()) + "-" + name + ".tif");
  TIFF* t = TIFFOpen(p.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bps);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.spp);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression);
  if (l.alpha) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    static uint16_t r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i) { r[i] = static_cast<uint16_t>(i * 257); g[i] = 0; b[i] = static_cast<uint16_t>((255 - i) * 257); }
    TIFFSetField(t, TIFFTAG_COLORMAP, r, g, b);
  }
  const uint32_t bytes = l.bps / 8;
  auto fill = [&](uint8_t* dst, uint32_t x0, uint32_t y0, uint32_t cols, uint32_t rows, uint32_t stride) {
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < cols; ++x)
        for (uint32_t s = 0; s < l.spp; ++s) {
          uint32_t ix = x0 + x, iy = y0 + y;
          uint32_t v = (ix < w && iy < h) ? value(iy * w + ix, s) : 0;
          uint8_t* at = dst + (static_cast<size_t>(y) * stride + x) * l.spp * bytes + s * bytes;
          if (bytes == 1) *at = static_cast<uint8_t>(v);
          else { uint16_t v16 = static_cast<uint16_t>(v); std::memcpy(at, &v16, 2); }
        }
  };
  if (l.tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    std::vector<uint8_t> tile(TIFFTileSize(t));
    for (uint32_t ty = 0; ty < h; ty += 16)
      for (uint32_t tx = 0; tx < w; tx += 16) {
        fill(tile.data(), tx, ty, 16, 16, 16);
        TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
      }
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
    std::vector<uint8_t> row(TIFFScanlineSize(t));
    for (uint32_t y = 0; y < h; ++y) {
      fill(row.data(), 0, y, w, 1, w);
      TIFFWriteScanline(t, row.data(), y, 0);
    }
  }
  TIFFClose(t);
  return p;
}

uint8_t Grey(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint8_t>((19595u * r + 38470u * g + 7471u * b + 32768u) >> 24); }

TEST(ReadTiffGray, LayoutsAndCompressions) {
  const uint32_t w = 37, h = 21;
  auto v8 = [](uint32_t i, uint32_t s) { return (i * 7 + s * 50) % 256; };
  // Pixel 0 is 0xFF00 in every channel; the rest spread over the low and high bytes.
  auto v16 = [](uint32_t i, uint32_t s) { return i == 0 ? 0xFF00u : (i * 2477u + s * 13001u) % 65536u; };
  auto alpha = [](uint32_t i) { return i % 5 == 0 ? 65535u : (i * 977u) % 65536u; };
  auto rgba16 = [v16, alpha](uint32_t i, uint32_t s) { return s == 3 ? alpha(i) : v16(i, s); };
  auto greyAlpha16 = [v16, alpha](uint32_t i, uint32_t s) { return s == 1 ? alpha(i) : v16(i, s); };
  struct Case {
    std::string name;
    Layout layout;
    std::function<uint32_t(uint32_t, uint32_t)> value;
    std::function<uint8_t(uint32_t)> want;
  } cases[] = {
      {"grey8", {}, v8, [&](uint32_t i) { return static_cast<uint8_t>(v8(i, 0)); }},
      {"grey8-lzw", {.compression = COMPRESSION_LZW}, v8, [&](uint32_t i) { return static_cast<uint8_t>(v8(i, 0)); }},
      {"grey8-deflate-tiled", {.compression = COMPRESSION_ADOBE_DEFLATE, .tiled = true}, v8,
       [&](uint32_t i) { return static_cast<uint8_t>(v8(i, 0)); }},
      {"grey16", {.bps = 16}, [](uint32_t i, uint32_t) { return i == 0 ? 0x80FFu : i * 300; },
       [](uint32_t i) { return static_cast<uint8_t>(i == 0 ? 0x80 : (i * 300) >> 8); }},
      {"rgb8", {.spp = 3, .photometric = PHOTOMETRIC_RGB}, v8,
       [&](uint32_t i) { return Grey(v8(i, 0) * 0x101, v8(i, 1) * 0x101, v8(i, 2) * 0x101); }},
      {"rgb8-tiled-lzw", {.spp = 3, .photometric = PHOTOMETRIC_RGB, .compression = COMPRESSION_LZW, .tiled = true}, v8,
       [&](uint32_t i) { return Grey(v8(i, 0) * 0x101, v8(i, 1) * 0x101, v8(i, 2) * 0x101); }},
      {"palette", {.photometric = PHOTOMETRIC_PALETTE}, v8,
       [&](uint32_t i) { uint32_t p = v8(i, 0); return Grey(p * 257, 0, (255 - p) * 257); }},
      {"grey-alpha", {.spp = 2, .alpha = true}, [](uint32_t i, uint32_t s) { return s == 0 ? 200u : (i % 2 ? 255u : 0u); },
       [](uint32_t i) { return static_cast<uint8_t>(i % 2 ? 200 : 0); }},
      // 16-bit colour keeps its low byte up to the formula: 0xFF00 in each channel gives 255, not
      // the 254 of its high byte alone.
      {"rgb16", {.bps = 16, .spp = 3, .photometric = PHOTOMETRIC_RGB}, v16,
       [&](uint32_t i) { return Grey(v16(i, 0), v16(i, 1), v16(i, 2)); }},
      {"rgb16-tiled-deflate",
       {.bps = 16, .spp = 3, .photometric = PHOTOMETRIC_RGB, .compression = COMPRESSION_ADOBE_DEFLATE, .tiled = true},
       v16, [&](uint32_t i) { return Grey(v16(i, 0), v16(i, 1), v16(i, 2)); }},
      {"rgba16", {.bps = 16, .spp = 4, .photometric = PHOTOMETRIC_RGB, .alpha = true}, rgba16,
       [&](uint32_t i) {
         uint32_t a = alpha(i);
         return Grey(v16(i, 0) * a / 0xffff, v16(i, 1) * a / 0xffff, v16(i, 2) * a / 0xffff);
       }},
      {"grey16-alpha", {.bps = 16, .spp = 2, .alpha = true}, greyAlpha16,
       [&](uint32_t i) { uint32_t v = v16(i, 0) * alpha(i) / 0xffff; return Grey(v, v, v); }},
  };
  EXPECT_EQ(Grey(0xFF00, 0xFF00, 0xFF00), 255);
  EXPECT_EQ(Grey(0xFF00, 0xFF00, 0xFF00), Grey(v16(0, 0), v16(0, 1), v16(0, 2)));
  for (const auto& c : cases) {
    fs::path p = WriteTiff(c.name, w, h, c.layout, c.value);
    auto img = ReadTiffGray(p);
    fs::remove(p);
    ASSERT_TRUE(img) << c.name << ": " << img.error().Message();
    ASSERT_EQ(img->Width, w);
    ASSERT_EQ(img->Height, h);
    for (uint32_t i = 0; i < w * h; ++i) ASSERT_EQ(img->Data[i], c.want(i)) << c.name << " pixel " << i;
  }
}

TEST(ReadTiffGray, BadInputGivesErrors) {
  EXPECT_FALSE(ReadTiffGray("/nonexistent/x.tif"));
  EXPECT_FALSE(DecodeTiffGray("not a tiff at all"));
  EXPECT_FALSE(DecodeTiffGray(""));
  fs::path p = WriteTiff("trunc", 64, 64, {}, [](uint32_t i, uint32_t) { return i % 256; });
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  fs::remove(p);
  for (size_t cut : {bytes.size() / 2, size_t{8}, bytes.size() - 1}) {
    EXPECT_FALSE(DecodeTiffGray(std::string_view(bytes).substr(0, cut))) << cut;
  }
}

// A minimal little-endian TIFF with the given width and height tags and nothing to decode.
std::string HeaderOnly(uint32_t width, uint32_t height) {
  std::string t("II*\0\x08\0\0\0", 8);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t val) {
    t.append(reinterpret_cast<const char*>(&tag), 2);
    t.append(reinterpret_cast<const char*>(&type), 2);
    t.append(reinterpret_cast<const char*>(&count), 4);
    t.append(reinterpret_cast<const char*>(&val), 4);
  };
  uint16_t n = 5;
  t.append(reinterpret_cast<const char*>(&n), 2);
  entry(256, 4, 1, width);
  entry(257, 4, 1, height);
  entry(258, 3, 1, 8);
  entry(273, 4, 1, 0);
  entry(279, 4, 1, 0);
  t.append(4, '\0');
  return t;
}

TEST(ReadTiffGray, EmptyAndAbsurdSizesAreRefused) {
  struct Case { uint32_t w, h; const char* want_prefix; } cases[] = {
      {0, 4, "ReadTiffGray: empty image"},
      {0xFFFFFFFFu, 0xFFFFFFFFu, "ReadTiffGray: image too large"},
      {65536, 32769, "ReadTiffGray: image too large"},
  };
  for (const auto& c : cases) {
    auto img = DecodeTiffGray(HeaderOnly(c.w, c.h));
    ASSERT_FALSE(img) << c.w << "x" << c.h;
    // libtiff may refuse the directory itself; when it reads it, the message is ours.
    if (img.error().Message().rfind("ReadTiffGray", 0) == 0) {
      EXPECT_EQ(img.error().Message().rfind(c.want_prefix, 0), 0u) << img.error().Message();
    }
  }
}

// An uncompressed 4x4 grey file of one strip at the offset and byte count given, followed by
// the 16 pixel bytes 0..15 (the first at byte 74).
std::string OneStrip(uint32_t offset, uint32_t count) {
  std::string t = HeaderOnly(4, 4);
  std::memcpy(t.data() + 10 + 3 * 12 + 8, &offset, 4);
  std::memcpy(t.data() + 10 + 4 * 12 + 8, &count, 4);
  for (char c = 0; c < 16; ++c) t.push_back(c);
  return t;
}

TEST(ReadTiffGray, UncompressedStripsAreTakenOnlyFromInsideTheFile) {
  struct Case { const char* name; uint32_t offset, count; bool ok; } cases[] = {
      {"in place", 74, 16, true},
      {"past the end", 0xFFFFFF00u, 16, false},
      {"one byte short of the end", 75, 16, false},
      {"byte count too small, which the library recomputes", 74, 8, true},
  };
  for (const auto& c : cases) {
    const std::string file = OneStrip(c.offset, c.count);
    ASSERT_EQ(file.size(), 90u);
    auto img = DecodeTiffGray(file);
    ASSERT_EQ(bool(img), c.ok) << c.name << ": " << (img ? "" : img.error().Message());
    if (!img) continue;
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(img->Data[i], i) << c.name;
  }
}

// A 2x63998 file whose tile tags claim a tile of gigabytes is refused; the decoder no longer
// sizes a tile buffer from such tags (the fuzzer's memory limit guards that, with this file in
// its seed corpus).
TEST(ReadTiffGray, HugeTileOfATinyFileIsRefused) {
  std::ifstream in(std::string(QUEV_SOURCE_DIR) + "/fuzz/corpus/tiff/oom-huge-tile.tif", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty());
  EXPECT_FALSE(DecodeTiffGray(bytes));
}

}  // namespace
}  // namespace quev::core

