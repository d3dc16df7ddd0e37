// Metal picture decoding through libpng. libpng reports errors by longjmp, so every libpng
// call that can fail runs inside a small function whose setjmp frame holds only plain values.
#include "golden/metal_png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace quev::golden::detail {
namespace {

constexpr uint64_t kMaxDeflateRatio = 1032;

struct Io {
  const char* data;
  size_t size;
  size_t pos;
  char msg[256];
};

void OnError(png_structp png, png_const_charp msg) {
  auto* io = static_cast<Io*>(png_get_error_ptr(png));
  std::snprintf(io->msg, sizeof io->msg, "%s", msg ? msg : "error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep dst, size_t n) {
  auto* io = static_cast<Io*>(png_get_io_ptr(png));
  if (n > io->size - io->pos) png_error(png, "unexpected end of data");
  std::memcpy(dst, io->data + io->pos, n);
  io->pos += n;
}

struct Header {
  uint32_t width, height;
  int color, depth, interlace;
  bool trns;
  int channels, outDepth;
  size_t rowbytes;
};

bool ReadHeader(png_structp png, png_infop info, Header* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  h->width = png_get_image_width(png, info);
  h->height = png_get_image_height(png, info);
  h->color = png_get_color_type(png, info);
  h->depth = png_get_bit_depth(png, info);
  h->interlace = png_get_interlace_type(png, info);
  h->trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return true;
}

// Palette to RGB, grey below 8 bits scaled up to 8, transparency to alpha; 16-bit samples stay
// 16-bit. Interlaced pictures come pass by pass (no interlace handling), so no whole-image
// buffer is needed.
bool SetTransforms(png_structp png, png_infop info, Header* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (h->color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (h->color == PNG_COLOR_TYPE_GRAY && h->depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (h->trns) png_set_tRNS_to_alpha(png);
  png_read_update_info(png, info);
  h->channels = png_get_channels(png, info);
  h->outDepth = png_get_bit_depth(png, info);
  h->rowbytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

struct ReadGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Whether each of n decoded pixels is set. Grey pictures of 8 bits or fewer (no transparency)
// compare their grey with 128; everything else its alpha-premultiplied 16-bit red with 32767.
void RowToSet(const uint8_t* src, size_t n, const Header& h, bool plainGrey, uint8_t* dst, size_t step) {
  const size_t ch = static_cast<size_t>(h.channels);
  const bool alpha = h.channels == 2 || h.channels == 4;
  for (size_t i = 0; i < n; ++i) {
    bool set;
    if (plainGrey) {
      set = src[i] >= 128;
    } else if (h.outDepth == 8) {
      const uint32_t r = src[i * ch] * 0x101u, a = alpha ? src[i * ch + ch - 1] * 0x101u : 0xffffu;
      set = r * a / 0xffffu > 32767;
    } else {
      const uint8_t* p = src + 2 * i * ch;
      const uint32_t r = (uint32_t{p[0]} << 8) | p[1];
      const uint32_t a = alpha ? (uint32_t{p[2 * (ch - 1)]} << 8) | p[2 * (ch - 1) + 1] : 0xffffu;
      set = r * a / 0xffffu > 32767;
    }
    dst[i * step] = set ? 1 : 0;
  }
}

std::string Failed(const Io& io, const char* what) { return std::string("png: ") + (io.msg[0] ? io.msg : what); }

}  // namespace

std::string DecodeMetalPng(std::string_view bytes, int64_t w, int64_t h, MetalPicture& out) {
  out = MetalPicture{};
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return "png: not a PNG file";
  Io io{bytes.data(), bytes.size(), 0, {}};
  ReadGuard g;
  g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (!g.png) return "png: cannot start decoder";
  g.info = png_create_info_struct(g.png);
  if (!g.info) return "png: cannot start decoder";
  png_set_read_fn(g.png, &io, ReadBytes);
  Header hd{};
  if (!ReadHeader(g.png, g.info, &hd)) return Failed(io, "bad header");
  out.Width = hd.width;
  out.Height = hd.height;
  // The size is compared before any pixel memory is taken.
  if (out.Width != w || out.Height != h) return "";
  // Deflate packs at most kMaxDeflateRatio bytes into one, so a picture whose pixel data
  // cannot fit in the file is refused before its pixel memory is taken.
  const int64_t samples = hd.color == PNG_COLOR_TYPE_GRAY || hd.color == PNG_COLOR_TYPE_PALETTE ? 1
                          : hd.color == PNG_COLOR_TYPE_GRAY_ALPHA                               ? 2
                          : hd.color == PNG_COLOR_TYPE_RGB                                      ? 3
                                                                                                : 4;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(samples * hd.depth) / 8 >
      static_cast<uint64_t>(bytes.size()) * kMaxDeflateRatio)
    return "png: image data too short for its size";
  if (!SetTransforms(g.png, g.info, &hd)) return Failed(io, "bad header");
  const bool plainGrey = hd.color == PNG_COLOR_TYPE_GRAY && hd.depth <= 8 && !hd.trns;
  const size_t width = hd.width, height = hd.height;
  std::vector<uint8_t> row(hd.rowbytes);
  std::vector<uint8_t> set(width * height);
  if (hd.interlace == PNG_INTERLACE_NONE) {
    for (size_t y = 0; y < height; ++y) {
      if (!ReadRow(g.png, row.data())) return Failed(io, "bad image data");
      RowToSet(row.data(), width, hd, plainGrey, set.data() + y * width, 1);
    }
  } else {
    // Adam7: each pass is a reduced image whose pixel (i, j) lies at
    // (start column + i * column step, start row + j * row step).
    for (int pass = 0; pass < 7; ++pass) {
      const size_t cols = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
      if (cols == 0 || rows == 0) continue;
      const size_t x0 = PNG_PASS_START_COL(pass), dx = size_t{1} << PNG_PASS_COL_SHIFT(pass);
      const size_t y0 = PNG_PASS_START_ROW(pass), dy = size_t{1} << PNG_PASS_ROW_SHIFT(pass);
      for (size_t j = 0; j < rows; ++j) {
        if (!ReadRow(g.png, row.data())) return Failed(io, "bad image data");
        RowToSet(row.data(), cols, hd, plainGrey, set.data() + (y0 + j * dy) * width + x0, dx);
      }
    }
  }
  out.Set = std::move(set);
  return "";
}

}  // namespace quev::golden::detail
