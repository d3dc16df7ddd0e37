#include "common/png.hpp"

#include "common/png_codec.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace quev::common {
namespace {

// A PNG of any layout, written by libpng directly (as another program would).
struct Layout {
  int color = PNG_COLOR_TYPE_GRAY;
  int depth = 8;
  uint32_t w = 1, h = 1;
  std::vector<uint8_t> packed = {};  // rows as stored in the file, row after row
  std::vector<png_color> palette = {};
  std::vector<uint8_t> trns_alpha = {};  // palette alpha
  int trns_grey = -1;
  bool interlace = false;
};

void Append(png_structp png, png_bytep p, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(p), n);
}
void NoFlush(png_structp) {}

bool WriteRaw(png_structp png, png_infop info, const Layout* s, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, s->w, s->h, s->depth, s->color, s->interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s->palette.empty()) png_set_PLTE(png, info, s->palette.data(), static_cast<int>(s->palette.size()));
  if (!s->trns_alpha.empty()) {
    png_set_tRNS(png, info, s->trns_alpha.data(), static_cast<int>(s->trns_alpha.size()), nullptr);
  }
  png_color_16 tc{};
  if (s->trns_grey >= 0) {
    tc.gray = static_cast<png_uint_16>(s->trns_grey);
    png_set_tRNS(png, info, nullptr, 0, &tc);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

std::string MakePng(const Layout& s) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, NoFlush);
  const size_t stride = s.packed.size() / s.h;
  std::vector<png_bytep> rows(s.h);
  for (uint32_t y = 0; y < s.h; ++y) rows[y] = const_cast<uint8_t*>(s.packed.data()) + y * stride;
  bool ok = WriteRaw(png, info, &s, rows.data());
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(ok);
  return out;
}

std::vector<uint8_t> Ramp(int64_t w, int64_t h) {
  std::vector<uint8_t> v(static_cast<size_t>(w * h));
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return v;
}

TEST(Png, GreyRoundTrip) {
  for (auto [w, h] : {std::pair<int64_t, int64_t>{1, 1}, {7, 5}, {300, 2}}) {
    auto pix = Ramp(w, h);
    auto file = EncodePngGray(pix.data(), w, h);
    ASSERT_TRUE(file);
    auto img = DecodePngGray(*file);
    ASSERT_TRUE(img) << img.error().Message();
    EXPECT_EQ(img->Width, w);
    EXPECT_EQ(img->Height, h);
    EXPECT_EQ(img->Data, pix);
  }
}

TEST(Png, OtherLayoutsBecomeGreyByTheWeightedRule) {
  const std::vector<png_color> pal{{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 255, 0}};
  struct Case { const char* name; Layout s; std::vector<uint8_t> want; } cases[] = {
      {"grey1", {PNG_COLOR_TYPE_GRAY, 1, 3, 1, {0b10100000}}, {255, 0, 255}},
      {"grey2", {PNG_COLOR_TYPE_GRAY, 2, 4, 1, {0b00011011}}, {0, 85, 170, 255}},
      {"grey4", {PNG_COLOR_TYPE_GRAY, 4, 3, 1, {0x05, 0xf0}}, {0, 85, 255}},
      {"grey16 keeps the high byte", {PNG_COLOR_TYPE_GRAY, 16, 2, 1, {0x12, 0xff, 0xff, 0x00}}, {0x12, 0xff}},
      {"grey with transparent value", {PNG_COLOR_TYPE_GRAY, 8, 2, 1, {10, 20}, {}, {}, 10}, {0, 20}},
      {"grey alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 3, 1, {200, 255, 200, 0, 200, 128}}, {200, 0, 100}},
      {"rgb", {PNG_COLOR_TYPE_RGB, 8, 4, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}}, {76, 150, 29, 255}},
      {"rgb16", {PNG_COLOR_TYPE_RGB, 16, 1, 1, {0xff, 0xff, 0, 0, 0, 0}}, {76}},
      {"rgba premultiplied", {PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 1, {255, 255, 255, 128, 200, 100, 50, 0}}, {128, 0}},
      {"rgba16", {PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 1, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x80, 0x00}}, {128}},
      {"palette", {PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {0, 1}, pal}, {76, 29}},
      {"palette2 with alpha", {PNG_COLOR_TYPE_PALETTE, 2, 4, 1, {0b00011011}, pal, {0, 255, 255, 255}}, {0, 29, 255, 150}},
  };
  for (const auto& c : cases) {
    auto img = DecodePngGray(MakePng(c.s));
    ASSERT_TRUE(img) << c.name << ": " << img.error().Message();
    EXPECT_EQ(img->Width, c.s.w) << c.name;
    EXPECT_EQ(img->Data, c.want) << c.name;
  }
}

TEST(Png, InterlacedReadsLikePlain) {
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1, 1}, {2, 3}, {9, 11}}) {
    Layout s{PNG_COLOR_TYPE_GRAY, 8, w, h, Ramp(w, h)};
    s.interlace = true;
    auto img = DecodePngGray(MakePng(s));
    ASSERT_TRUE(img) << w << "x" << h << ": " << img.error().Message();
    EXPECT_EQ(img->Data, s.packed) << w << "x" << h;
  }
  Layout rgb{PNG_COLOR_TYPE_RGB, 8, 3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255}};
  rgb.interlace = true;
  EXPECT_EQ(DecodePngGray(MakePng(rgb)).value().Data, (std::vector<uint8_t>{76, 150, 29, 0, 255, 29}));
}

// Rewrites the IHDR size of a PNG and fixes the chunk's CRC.
std::string WithSize(std::string png, uint32_t w, uint32_t h) {
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put(16, w);
  put(20, h);
  put(29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

TEST(Png, BadFilesFail) {
  auto pix = Ramp(40, 30);
  const std::string good = EncodePngGray(pix.data(), 40, 30).value();
  std::string bad_crc = good;
  bad_crc[45] ^= 1;  // inside the first IDAT
  struct Case { std::string in; const char* want; } cases[] = {
      {"", "png: not a PNG file"},
      {"\x89PNG\r\n\x1a", "png: not a PNG file"},
      {good.substr(0, 8), "png: unexpected end of data"},
      {good.substr(0, good.size() / 2), "png: unexpected end of data"},
      {good.substr(0, good.size() - 12), "png: unexpected end of data"},
      {bad_crc, "png: "},
      {WithSize(good, 0, 30), "png: "},
      {WithSize(good, 50000, 50000), "png: image too large (50000x50000)"},
      // Allowed by the limit but backed by no data: fails without allocating the image.
      {WithSize(good, 40000, 40000), "png: "},
  };
  for (const auto& c : cases) {
    auto r = DecodePngGray(c.in);
    ASSERT_FALSE(r) << c.want;
    EXPECT_TRUE(r.error().Message().starts_with(c.want)) << r.error().Message();
  }
  auto small = DecodePngGray(good, 40 * 30 - 1);
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().Message(), "png: image too large (40x30)");
  EXPECT_TRUE(DecodePngGray(good, 40 * 30));
}

// Records each report of final rows with the bytes it covered at that moment.
class RowLog final : public detail::PngPixelCheck {
 public:
  void Final(const uint8_t* pixels, size_t n) override {
    EXPECT_GT(n, seen.size());
    seen.insert(seen.end(), pixels + seen.size(), pixels + n);
    ++reports;
  }
  std::vector<uint8_t> seen;
  int reports = 0;
};

// Reported rows are final when reported: the bytes seen at each report are the picture's.
TEST(Png, RowsAreReportedOnlyOnceFinal) {
  Layout rgb{PNG_COLOR_TYPE_RGB, 8, 5, 4, Ramp(15, 4)};
  Layout laced{PNG_COLOR_TYPE_GRAY, 8, 9, 11, Ramp(9, 11)};
  laced.interlace = true;
  struct Case { const char* name; std::string file; int reports; } cases[] = {
      {"grey", EncodePngGray(Ramp(31, 7).data(), 31, 7).value(), 7},
      {"rgb", MakePng(rgb), 4},
      {"interlaced rows move until the last pass", MakePng(laced), 0},
  };
  for (const auto& c : cases) {
    RowLog log;
    GrayPixels img;
    ASSERT_EQ(detail::DecodePngGrayInto(c.file, kMaxPngPixels, img, 0, 0, &log), "") << c.name;
    EXPECT_EQ(img.Data, DecodePngGray(c.file).value().Data) << c.name;
    EXPECT_EQ(log.reports, c.reports) << c.name;
    if (c.reports > 0) EXPECT_EQ(log.seen, img.Data) << c.name;
  }
}

// The digest is that of the pixels, whether rows were hashed beside the decode (a picture of
// more than a MiB) or after it; a picture of another size decodes nothing.
TEST(Png, DecodeWithDigestGivesThePixelsAndTheirDigest) {
  Layout rgb{PNG_COLOR_TYPE_RGB, 8, 5, 4, Ramp(15, 4)};
  Layout laced{PNG_COLOR_TYPE_GRAY, 8, 9, 11, Ramp(9, 11)};
  laced.interlace = true;
  struct Case { const char* name; std::string file; int64_t w, h; bool pixels; } cases[] = {
      {"large grey", EncodePngGray(Ramp(1031, 1201).data(), 1031, 1201).value(), 1031, 1201, true},
      {"small grey", EncodePngGray(Ramp(31, 7).data(), 31, 7).value(), 31, 7, true},
      {"rgb", MakePng(rgb), 5, 4, true},
      {"interlaced", MakePng(laced), 9, 11, true},
      {"other size", MakePng(laced), 9, 10, false},
  };
  for (const auto& c : cases) {
    Sha256Digest digest{};
    auto img = DecodePngGrayOfSize(c.file, c.w, c.h, digest);
    ASSERT_TRUE(img) << c.name << ": " << img.error().Message();
    EXPECT_EQ(img->Data, c.pixels ? DecodePngGray(c.file).value().Data : std::vector<uint8_t>{}) << c.name;
    EXPECT_EQ(digest, Sha256(img->Data.data(), img->Data.size())) << c.name;
  }
}

// Flips bits of the byte at `from_end` bytes before the end of the last IDAT chunk's data (the
// zlib stream's Adler-32 ends it) and fixes that chunk's CRC.
std::string WithIdatByte(std::string png, size_t from_end, uint8_t flip) {
  const size_t type = png.rfind("IDAT"), crc = png.size() - 12 - 4;
  png[crc - 1 - from_end] ^= static_cast<char>(flip);
  const auto sum = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + type), crc - type));
  for (int i = 0; i < 4; ++i) png[crc + i] = static_cast<char>(sum >> (24 - 8 * i));
  return png;
}

// A caller that checks the pixels by their digest leaves the Adler-32 to that check; chunk CRCs
// and the deflate stream itself are checked on either path.
TEST(Png, DecodeWithDigestSkipsOnlyTheAdlerCheck) {
  auto pix = Ramp(40, 30);
  const std::string good = EncodePngGray(pix.data(), 40, 30).value();
  const std::string adler = WithIdatByte(good, 0, 0x5a);
  EXPECT_FALSE(DecodePngGray(adler));
  Sha256Digest digest{};
  auto img = DecodePngGrayOfSize(adler, 40, 30, digest);
  ASSERT_TRUE(img) << img.error().Message();
  EXPECT_EQ(img->Data, pix);
  EXPECT_EQ(digest, Sha256(pix.data(), pix.size()));

  std::string bad_crc = good;
  bad_crc[45] ^= 1;
  // One IDAT chunk: its data starts with the zlib header.
  ASSERT_EQ(good.find("IDAT"), good.rfind("IDAT"));
  const size_t data = good.rfind("IDAT") + 4, end = good.size() - 12 - 4;
  const std::string bad_header = WithIdatByte(good, end - data - 1, 0x0f);
  for (const std::string& in : {bad_crc, good.substr(0, good.size() / 2), bad_header}) {
    auto r = DecodePngGrayOfSize(in, 40, 30, digest);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Message().starts_with("png: ")) << r.error().Message();
  }
}

TEST(Png, EncodeRefusesEmptySizes) {
  uint8_t px = 0;
  for (auto [w, h] : {std::pair<int64_t, int64_t>{0, 5}, {5, 0}, {-1, 1}, {int64_t{1} << 32, 1}}) {
    auto r = EncodePngGray(&px, w, h);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "png: bad image size " + std::to_string(w) + "x" + std::to_string(h));
  }
}

// Reads a PNG as libpng's simplified reader sees it: header colour type and RGB samples.
struct RGBRead {
  int colorType = -1;
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
};
RGBRead ReadRGB(const std::string& file) {
  RGBRead r;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return r;
  r.colorType = (img.format & PNG_FORMAT_FLAG_COLOR ? 2 : 0) | (img.format & PNG_FORMAT_FLAG_ALPHA ? 4 : 0);
  r.w = img.width;
  r.h = img.height;
  img.format = PNG_FORMAT_RGB;
  r.rgb.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, r.rgb.data(), 0, nullptr)) r.rgb.clear();
  return r;
}

TEST(Png, RGBRoundTripIsTruecolourWithoutAlpha) {
  for (auto [w, h] : {std::pair<int64_t, int64_t>{1, 1}, {7, 5}, {301, 3}}) {
    auto pix = Ramp(w * 3, h);
    auto file = EncodePngRGB(pix.data(), w, h);
    ASSERT_TRUE(file) << file.error().Message();
    // IHDR: bit depth at byte 24, colour type at byte 25.
    ASSERT_GT(file->size(), 26u);
    EXPECT_EQ(uint8_t((*file)[24]), 8);
    EXPECT_EQ(uint8_t((*file)[25]), PNG_COLOR_TYPE_RGB);
    RGBRead r = ReadRGB(*file);
    EXPECT_EQ(r.colorType, 2);
    EXPECT_EQ(r.w, uint32_t(w));
    EXPECT_EQ(r.h, uint32_t(h));
    EXPECT_EQ(r.rgb, pix) << w << "x" << h;
  }
}

TEST(Png, RGBEncodeRefusesEmptySizes) {
  uint8_t px[3] = {};
  for (auto [w, h] : {std::pair<int64_t, int64_t>{0, 5}, {5, 0}, {-1, 1}, {int64_t{1} << 31, 1}}) {
    auto r = EncodePngRGB(px, w, h);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "png: bad image size " + std::to_string(w) + "x" + std::to_string(h));
  }
}

}  // namespace
}  // namespace quev::common
