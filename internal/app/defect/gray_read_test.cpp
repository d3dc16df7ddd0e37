// Hand-loaded image files of every format, layout and row order, and the files that must be
// refused.
#include "app/defect/gray_read.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include <jpeglib.h>

#include "common/temp_dir.hpp"

namespace quev::app::defect {
namespace {

namespace fs = std::filesystem;

std::string PngOf(int format, uint32_t w, uint32_t h, const std::vector<uint8_t>& pix) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = static_cast<png_uint_32>(format);
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, pix.data(), 0, nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, pix.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// One component (grey), three (RGB) or four (CMYK, stored inverted as Adobe files are), top
// row first.
std::string JpegOf(int components, int w, int h, const std::vector<uint8_t>& pix, bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pix.data()) + c.next_scanline * static_cast<size_t>(w * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

void Put(std::string& s, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// 24-bit BMP of grey pixels; bottom-up unless topDown (negative height).
std::string BmpOf(int32_t w, int32_t h, const std::vector<uint8_t>& pix, bool topDown) {
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
  std::string s(54 + stride * static_cast<uint32_t>(h), '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put(s, 2, static_cast<uint32_t>(s.size()), 4);
  Put(s, 10, 54, 4);
  Put(s, 14, 40, 4);
  Put(s, 18, static_cast<uint32_t>(w), 4);
  Put(s, 22, static_cast<uint32_t>(topDown ? -h : h), 4);
  Put(s, 26, 1, 2);
  Put(s, 28, 24, 2);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t row = topDown ? y : h - 1 - y;
    for (int32_t x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) s[54 + static_cast<size_t>(row) * stride + static_cast<size_t>(x * 3 + k)] = static_cast<char>(pix[static_cast<size_t>(y * w + x)]);
  }
  return s;
}

// A 16-bit grey TIFF of the samples, little-endian, one strip.
std::string Tiff16Of(const fs::path& path, uint32_t w, uint32_t h, const std::vector<uint16_t>& pix) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  EXPECT_TRUE(t);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  for (uint32_t y = 0; y < h; ++y) TIFFWriteScanline(t, const_cast<uint16_t*>(pix.data() + y * w), y, 0);
  TIFFClose(t);
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void PutBE(std::string& s, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xff);
}

// The header claims 65000 x 65000 (JPEG's limit is 65500); the data stays that of the small picture.
constexpr uint32_t kHuge = 65000;
std::string Huge(std::string s) {
  constexpr uint32_t big = kHuge;
  if (s.starts_with("\x89PNG")) {
    PutBE(s, 16, big, 4);
    PutBE(s, 20, big, 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(s.data() + 12), 17);
    PutBE(s, 29, static_cast<uint32_t>(crc), 4);
  } else if (s.starts_with("BM")) {
    Put(s, 18, big, 4);
    Put(s, 22, big, 4);
  } else if (s.starts_with("\xff\xd8")) {
    const size_t sof = s.find("\xff\xc0");
    PutBE(s, sof + 5, big, 2);
    PutBE(s, sof + 7, big, 2);
  } else {
    // Classic little-endian TIFF: the width and length entries of the first directory.
    uint32_t ifd = 0;
    std::memcpy(&ifd, s.data() + 4, 4);
    uint16_t n = 0;
    std::memcpy(&n, s.data() + ifd, 2);
    for (uint16_t i = 0; i < n; ++i) {
      char* e = s.data() + ifd + 2 + 12 * i;
      uint16_t tag = 0;
      std::memcpy(&tag, e, 2);
      if (tag == TIFFTAG_IMAGEWIDTH || tag == TIFFTAG_IMAGELENGTH) std::memcpy(e + 8, &big, 4);
    }
  }
  return s;
}

class GrayRead : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }

  common::TempDir dir_{"quev-gray"};
};

const std::vector<uint8_t> kGrey = {0, 17, 128, 200, 254, 255};  // 3 x 2

TEST_F(GrayRead, EveryFormatAndLayoutBecomesGrey) {
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};  // 4 x 1
  const std::vector<uint8_t> rgba = {255, 255, 255, 0, 255, 255, 255, 255, 255, 0, 0, 128};
  const std::vector<uint8_t> flat(16 * 8, 77);
  struct Case {
    std::string name, bytes;
    int64_t w, h;
    std::vector<uint8_t> want;
    int slack = 0;  // lossy formats
  } cases[] = {
      {"grey.png", PngOf(PNG_FORMAT_GRAY, 3, 2, kGrey), 3, 2, kGrey},
      {"rgb.png", PngOf(PNG_FORMAT_RGB, 4, 1, rgb), 4, 1, {76, 150, 29, 255}},
      {"rgba.png", PngOf(PNG_FORMAT_RGBA, 3, 1, rgba), 3, 1, {0, 255, 38}},
      {"up.bmp", BmpOf(3, 2, kGrey, false), 3, 2, kGrey},
      {"down.bmp", BmpOf(3, 2, kGrey, true), 3, 2, kGrey},
      {"t16.tif", Tiff16Of(Path("t16.src"), 2, 1, {0x1234, 0xffff}), 2, 1, {0x12, 0xff}},
      {"grey.jpg", JpegOf(1, 16, 8, flat), 16, 8, flat},
      {"progressive.jpg", JpegOf(1, 16, 8, flat, true), 16, 8, flat},
      {"x.png", JpegOf(3, 16, 8, [] {
         std::vector<uint8_t> red;
         for (int i = 0; i < 16 * 8; ++i) red.insert(red.end(), {255, 0, 0});
         return red;
       }()), 16, 8, std::vector<uint8_t>(16 * 8, 76), 2},
      // Magenta ink alone leaves red and blue: (255, 0, 255).
      {"cmyk.jpg", JpegOf(4, 16, 8, [] {
         std::vector<uint8_t> magenta;
         for (int i = 0; i < 16 * 8; ++i) magenta.insert(magenta.end(), {255, 0, 255, 255});
         return magenta;
       }()), 16, 8, std::vector<uint8_t>(16 * 8, 105), 2},
  };
  for (const auto& c : cases) {
    auto got = readGrayImage(Write(c.name, c.bytes), c.w, c.h);
    ASSERT_TRUE(got) << c.name << ": " << got.error().Message();
    ASSERT_TRUE(got->img) << c.name;
    EXPECT_EQ(got->img->Width, c.w) << c.name;
    EXPECT_EQ(got->img->Height, c.h) << c.name;
    ASSERT_EQ(got->img->Data.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_NEAR(got->img->Data[i], c.want[i], c.slack) << c.name << " pixel " << i;
  }
}

TEST_F(GrayRead, AnotherSizeIsToldByTheHeaderBeforeAnyPixelIsDecoded) {
  const std::string png = PngOf(PNG_FORMAT_GRAY, 3, 2, kGrey), bmp = BmpOf(3, 2, kGrey, false);
  const std::string jpeg = JpegOf(1, 3, 2, kGrey);
  const std::string tiff = Tiff16Of(Path("src.tif"), 3, 2, {1, 2, 3, 4, 5, 6});
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"a.png", png}, {"a.bmp", bmp}, {"a.jpg", jpeg}, {"a.tif", tiff}}) {
    auto small = readGrayImage(Write(name, bytes), 2, 2);
    ASSERT_TRUE(small) << name << ": " << small.error().Message();
    EXPECT_FALSE(small->img) << name;
    EXPECT_EQ(small->width * 100000 + small->height, 300002) << name;
    // A header claiming 65000 x 65000 over a few bytes of data is refused by its size alone.
    auto huge = readGrayImage(Write("huge-" + name, Huge(bytes)), 3, 2);
    ASSERT_TRUE(huge) << name << ": " << huge.error().Message();
    EXPECT_FALSE(huge->img) << name;
    EXPECT_EQ(huge->width, kHuge) << name;
    EXPECT_EQ(huge->height, kHuge) << name;
  }
}

TEST_F(GrayRead, BadFilesGiveTheirNameAndTheCause) {
  std::string zeroWide = BmpOf(3, 2, kGrey, false);
  Put(zeroWide, 18, 0, 4);
  const std::string jpeg = JpegOf(1, 16, 8, std::vector<uint8_t>(16 * 8, 9));
  const std::string bmp = BmpOf(3, 2, kGrey, false);
  std::string badOffset = bmp;
  Put(badOffset, 10, 0x7ffffff0, 4);
  fs::create_directory(Path("folder.png"));
  struct Case {
    std::string path, prefix;
  } cases[] = {
      {Write("x.gif", "GIF89a..."), "x.gif: image: unknown format"},
      {Path("nofile.png").string(), "nofile.png: open "},
      {Write("x.bmp", zeroWide), "x.bmp: empty image"},
      {Write("cut.jpg", jpeg.substr(0, jpeg.size() / 2)), "cut.jpg: jpeg: "},
      {Write("cut.bmp", bmp.substr(0, bmp.size() - 4)), "cut.bmp: bmp: "},
      {Write("offset.bmp", badOffset), "offset.bmp: bmp: "},
      {Write("cut.png", PngOf(PNG_FORMAT_GRAY, 3, 2, kGrey).substr(0, 40)), "cut.png: png: "},
      {Write("cut.tif", Tiff16Of(Path("c.src"), 3, 2, {1, 2, 3, 4, 5, 6}).substr(0, 20)), "cut.tif: "},
      {Path("folder.png").string(), "folder.png: read "},
  };
  for (const auto& c : cases) {
    auto got = readGrayImage(c.path, 3, 2);
    ASSERT_FALSE(got) << c.path;
    EXPECT_TRUE(got.error().Message().starts_with(c.prefix)) << got.error().Message();
  }
  EXPECT_TRUE(readGrayImage(Path("nofile.png").string()).error().Is(common::ErrNotExist));
}

}  // namespace
}  // namespace quev::app::defect
