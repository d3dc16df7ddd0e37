#include "snap/image.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <fstream>
#include <vector>

#include "common/temp_dir.hpp"
#include "snap/test_fixture.hpp"

namespace quev::snap {
namespace {

namespace fs = std::filesystem;

Frame Ramp(int64_t w, int64_t h) {
  Frame f{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
  for (size_t i = 0; i < f.Pix.size(); ++i) f.Pix[i] = static_cast<uint8_t>(i * 29);
  return f;
}

Meta EmptyMeta(int64_t w, int64_t h) {
  Meta m = testing::SampleMeta();
  m.Width = w;
  m.Height = h;
  m.Images.clear();
  return m;
}

TEST(Frames, PixelHashCoversPixelsOnly) {
  Frame a{2, 3, {1, 2, 3, 4, 5, 6}};
  Frame b{3, 2, {1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(PixelHash(a), PixelHash(b));
  EXPECT_EQ(PixelHash(Frame{0, 0, {}}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Frames, WritePngRefusesBadFrames) {
  const common::TempDir tmp_dir("quev-snap-badframe");
  const fs::path dir = tmp_dir.path();
  struct Case { Frame f; const char* want; } cases[] = {
      {Frame{0, 5, {}}, "snap: bad frame size 0x5"},
      {Frame{2, -1, {}}, "snap: bad frame size 2x-1"},
      {Frame{2, 5, std::vector<uint8_t>(9)}, "snap: frame has 9 pixels, want 10"},
      {Frame{int64_t{1} << 40, int64_t{1} << 40, std::vector<uint8_t>(4)}, "snap: frame has 4 pixels, want "},
  };
  for (const auto& c : cases) {
    auto st = WritePNG(dir / "x.png", c.f);
    ASSERT_FALSE(st) << c.want;
    EXPECT_TRUE(st.error().Message().starts_with(c.want)) << st.error().Message();
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(Images, WriteThenReadChecksEntry) {
  const common::TempDir tmp_dir("quev-snap-images");
  const fs::path dir = tmp_dir.path() / "new" / "folder";
  Meta m = EmptyMeta(5, 4);
  const Frame red = Ramp(5, 4);
  ASSERT_TRUE(WriteImage(dir, m, "red", "test", red));
  ASSERT_TRUE(WriteImage(dir, m, "red", "good", Ramp(5, 4)));
  ASSERT_EQ(m.Images.size(), 2u);
  EXPECT_EQ(m.Images[0], (Image{"red", "test", "red.png", 5, 4, PixelHash(red)}));
  EXPECT_EQ(m.Images[1].File, "red-good.png");
  EXPECT_TRUE(m.Validate());
  auto back = ReadImage(dir, m, "red", "test");
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, red);

  // An upper-case digest validates, so it must read too.
  Meta upper = m;
  for (auto& c : upper.Images[0].SHA256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(upper.Validate());
  EXPECT_TRUE(ReadImage(dir, upper, "red", "test"));

  // Unknown channel or kind: an error and the description unchanged.
  const Meta before = m;
  auto st = WriteImage(dir, m, "grey", "test", red);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), R"(snap: unknown channel "grey")");
  st = WriteImage(dir, m, "red", "Good", red);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), R"(snap: unknown kind "Good")");
  st = WriteImage(dir, m, "green", "test", Frame{5, 4, {}});
  ASSERT_FALSE(st);
  EXPECT_EQ(m, before);
}

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string Chunk(std::string_view type, std::string_view data) {
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const std::string body = std::string(type) + std::string(data);
  return be32(static_cast<uint32_t>(data.size())) + body + be32(Crc32(body));
}

// A grey picture claiming w x h whose image data is a few bytes that never inflate to a row.
void WriteClaimingPng(const fs::path& path, uint32_t w, uint32_t h) {
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x00\x00\x00\x00", 5);
  std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << Chunk("IHDR", ihdr)
                                        << Chunk("IDAT", std::string("\x78\x9c\x00\x00", 4)) << Chunk("IEND", "");
}

TEST(Images, ReadImageFailures) {
  const common::TempDir tmp_dir("quev-snap-readimage");
  const fs::path dir = tmp_dir.path();
  Meta m = EmptyMeta(5, 4);
  ASSERT_TRUE(WriteImage(dir, m, "red", "test", Ramp(5, 4)));
  const std::string digest = m.Images[0].SHA256;

  auto none = ReadImage(dir, m, "green", "test");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message(), R"(snap: no image entry for channel "green" kind "test")");

  Frame changed = Ramp(5, 4);
  changed.Pix[7] ^= 1;
  ASSERT_TRUE(WritePNG(dir / "red.png", changed));
  auto bad = ReadImage(dir, m, "red", "test");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(),
            "snap: image \"red.png\" sha256 " + PixelHash(changed) + ", want " + digest);

  ASSERT_TRUE(WritePNG(dir / "red.png", Ramp(4, 5)));
  auto size = ReadImage(dir, m, "red", "test");
  ASSERT_FALSE(size);
  EXPECT_EQ(size.error().Message(), R"(snap: image "red.png" is 4x5, want 5x4)");

  fs::remove(dir / "red.png");
  auto missing = ReadImage(dir, m, "red", "test");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(common::ErrNotExist));

  std::ofstream(dir / "red.png") << "not a png";
  auto junk = ReadImage(dir, m, "red", "test");
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.error().Message(), "png: not a PNG file");

  // A file claiming 46341x46341 is refused by its header against the entry, before any row of
  // its pixel data is decoded.
  WriteClaimingPng(dir / "red.png", 46341, 46341);
  auto huge = ReadImage(dir, m, "red", "test");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().Message(), R"(snap: image "red.png" is 46341x46341, want 5x4)");
}

// PNG files of other layouts, written by libpng itself.
bool WriteOther(png_structp png, png_infop info, int color, int depth, uint32_t w, uint32_t h, png_bytepp rows,
                png_colorp pal, int npal) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, w, h, depth, color, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (npal > 0) png_set_PLTE(png, info, pal, npal);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

void WriteOtherPng(const fs::path& path, int color, int depth, uint32_t w, uint32_t h, std::vector<uint8_t> packed,
                   std::vector<png_color> pal = {}) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  std::vector<png_bytep> rows(h);
  const size_t stride = packed.size() / h;
  for (uint32_t y = 0; y < h; ++y) rows[y] = packed.data() + y * stride;
  bool ok = WriteOther(png, info, color, depth, w, h, rows.data(), pal.data(), static_cast<int>(pal.size()));
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  ASSERT_TRUE(ok);
}

TEST(Images, OtherEncodersReadThroughTheGreyRule) {
  const common::TempDir tmp_dir("quev-snap-otherpng");
  const fs::path dir = tmp_dir.path();
  struct Case { const char* name; int color, depth; uint32_t w; std::vector<uint8_t> packed; std::vector<png_color> pal;
                std::vector<uint8_t> want; } cases[] = {
      {"grey1", PNG_COLOR_TYPE_GRAY, 1, 2, {0b01000000}, {}, {0, 255}},
      {"grey2", PNG_COLOR_TYPE_GRAY, 2, 2, {0b01100000}, {}, {85, 170}},
      {"grey4", PNG_COLOR_TYPE_GRAY, 4, 2, {0x0f}, {}, {0, 255}},
      {"grey8", PNG_COLOR_TYPE_GRAY, 8, 2, {3, 250}, {}, {3, 250}},
      {"grey16", PNG_COLOR_TYPE_GRAY, 16, 2, {0xab, 0xff, 0x01, 0x00}, {}, {0xab, 0x01}},
      {"rgb", PNG_COLOR_TYPE_RGB, 8, 2, {255, 0, 0, 10, 10, 10}, {}, {76, 10}},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, 2, {1, 0}, {{0, 255, 0}, {0, 0, 255}}, {29, 150}},
  };
  for (const auto& c : cases) {
    const fs::path p = dir / (std::string(c.name) + ".png");
    WriteOtherPng(p, c.color, c.depth, c.w, 1, c.packed, c.pal);
    auto f = ReadPNG(p);
    ASSERT_TRUE(f) << c.name << ": " << f.error().Message();
    EXPECT_EQ(f->Width, c.w) << c.name;
    EXPECT_EQ(f->Height, 1) << c.name;
    EXPECT_EQ(f->Pix, c.want) << c.name;
  }
  // A colour image in place of a channel image reads as its conversion, so the digest of the
  // original grey frame no longer matches.
  Meta m = EmptyMeta(2, 1);
  ASSERT_TRUE(WriteImage(dir, m, "blue", "test", Frame{2, 1, {9, 9}}));
  WriteOtherPng(dir / "blue.png", PNG_COLOR_TYPE_RGB, 8, 2, 1, {9, 9, 9, 9, 9, 9});
  EXPECT_TRUE(ReadImage(dir, m, "blue", "test"));
  WriteOtherPng(dir / "blue.png", PNG_COLOR_TYPE_RGB, 8, 2, 1, {9, 0, 9, 9, 9, 9});
  EXPECT_FALSE(ReadImage(dir, m, "blue", "test"));
}

}  // namespace
}  // namespace quev::snap
