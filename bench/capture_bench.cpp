// The screenshot's row flip and RGB PNG encoding beside libpng alone on the same top-down pixels.
#ifdef QUEV_BENCH_HAS_ui
#include <png.h>

#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

#include "common/png.hpp"
#include "pair.hpp"
#include "ui/flip_rows.hpp"

namespace quev::bench {
namespace {

void Append(png_structp png, png_bytep p, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(p), n);
}
void NoFlush(png_structp) {}

// libpng alone: 8-bit RGB at its default compression and filters.
bool PlainEncodeRGB(png_structp png, png_infop info, const uint8_t* pix, uint32_t w, uint32_t h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, const_cast<uint8_t*>(pix) + size_t(y) * w * 3);
  png_write_end(png, nullptr);
  return true;
}

// A window-like frame: a flat face with text-like marks around a picture.
std::vector<uint8_t> WindowFrame(int w, int h) {
  std::vector<uint8_t> pix(size_t(w) * size_t(h) * 3);
  core::GrayImage picture = TestImage(1000, 700);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = pix.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
      const int px = x - 300, py = y - 150;
      if (px >= 0 && py >= 0 && px < 1000 && py < 700) {
        const uint8_t g = picture.Data[size_t(py) * 1000 + size_t(px)];
        p[0] = g;
        p[1] = uint8_t(g * 3 / 4);
        p[2] = uint8_t(g / 2);
      } else {
        const bool mark = (y % 18 > 4 && y % 18 < 14) && ((x * 7 + y * 3) % 11 < 4) && (x % 280 < 200);
        p[0] = mark ? 0 : 212;
        p[1] = mark ? 0 : 208;
        p[2] = mark ? 0 : 200;
      }
    }
  }
  return pix;
}

Registrar reg([] {
  const int w = 1600, h = 1000;
  auto top = std::make_shared<std::vector<uint8_t>>(WindowFrame(w, h));
  // As the back buffer holds it: bottom row first.
  auto bottom = std::make_shared<std::vector<uint8_t>>(*top);
  ui::FlipRows(bottom->data(), size_t(w) * 3, h);
  const int64_t bytes = int64_t(w) * h * 3;
  AddPair("capture-png/1600x1000",
          [bottom, bytes](benchmark::State& st) {
            std::vector<uint8_t> read(bottom->size());
            for (auto _ : st) {
              st.PauseTiming();
              read = *bottom;  // a fresh read of the back buffer
              st.ResumeTiming();
              ui::FlipRows(read.data(), size_t(w) * 3, h);
              auto png = common::EncodePngRGB(read.data(), w, h);
              if (!png) st.SkipWithError("encode failed");
              benchmark::DoNotOptimize(png->data());
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          },
          [top, bytes](benchmark::State& st) {
            for (auto _ : st) {
              std::string out;
              png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
              png_infop info = png_create_info_struct(png);
              png_set_write_fn(png, &out, Append, NoFlush);
              if (!PlainEncodeRGB(png, info, top->data(), w, h)) st.SkipWithError("encode failed");
              png_destroy_write_struct(&png, &info);
              benchmark::DoNotOptimize(out.data());
            }
            st.SetBytesProcessed(st.iterations() * bytes);
          });
});

}  // namespace
}  // namespace quev::bench
#endif
