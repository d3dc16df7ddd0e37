// PNG through libpng. libpng reports errors by longjmp, so every libpng call that can fail runs
// inside a small function whose setjmp frame holds only plain values; no C++ object lives in a
// frame that a longjmp skips or returns into.
#include "common/png_codec.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "common/grey.hpp"

namespace quev::common::detail {
namespace {

constexpr int64_t kMaxPngSide = 0x7fffffff;

struct Io {
  const char* data;
  size_t size;
  size_t pos;
  std::string* out;
  bool out_failed;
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

void WriteBytes(png_structp png, png_bytep src, size_t n) {
  auto* io = static_cast<Io*>(png_get_io_ptr(png));
  if (io->out_failed) return;
  try {
    io->out->append(reinterpret_cast<const char*>(src), n);
  } catch (...) {
    io->out_failed = true;
  }
}

void FlushBytes(png_structp) {}

struct Header {
  uint32_t width, height;
  int color, depth, interlace;
  bool trns;
  int channels, out_depth;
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

// Palette to RGB, grey below 8 bits scaled up to 8, transparency to an alpha channel; 16-bit
// samples stay 16-bit (big-endian) so conversions see their full value. No interlace handling:
// interlaced pictures come pass by pass, each pass a reduced image.
bool SetTransforms(png_structp png, png_infop info, Header* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (h->color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (h->color == PNG_COLOR_TYPE_GRAY && h->depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (h->trns) png_set_tRNS_to_alpha(png);
  png_read_update_info(png, info);
  h->channels = png_get_channels(png, info);
  h->out_depth = png_get_bit_depth(png, info);
  h->rowbytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, nullptr);
  return true;
}

struct ReadGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteGuard() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Screen captures: 8-bit RGB at libpng's default compression and filter choice.
bool WriteAllRGB(png_structp png, png_infop info, const uint8_t* pix, uint32_t w, uint32_t h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row = static_cast<size_t>(w) * 3;
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, pix + static_cast<size_t>(y) * row);
  png_write_end(png, nullptr);
  return true;
}

bool WriteAll(png_structp png, png_infop info, const uint8_t* pix, uint32_t w, uint32_t h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Fast deflate: captures are written often and read rarely.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_buffer_size(png, size_t{1} << 18);
  png_write_info(png, info);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, pix + static_cast<size_t>(y) * w);
  png_write_end(png, nullptr);
  return true;
}

std::string Failed(const Io& io, const char* what) {
  return std::string("png: ") + (io.msg[0] ? io.msg : what);
}

inline uint32_t Grey16(uint32_t r, uint32_t g, uint32_t b) { return common::GreyOf16(r, g, b); }

// One decoded row of n pixels to grey: channels widened to 16 bits (v * 0x101 for 8-bit data)
// and premultiplied by alpha.
void RowToGrey(const uint8_t* src, size_t n, int channels, int depth, uint8_t* dst) {
  if (depth == 8) {
    switch (channels) {
      case 1: std::memcpy(dst, src, n); return;
      case 2:
        for (size_t i = 0; i < n; ++i) {
          uint32_t a = src[2 * i + 1] * 0x101u, v = src[2 * i] * 0x101u * a / 0xffffu;
          dst[i] = static_cast<uint8_t>(Grey16(v, v, v));
        }
        return;
      case 3:
        for (size_t i = 0; i < n; ++i) {
          const uint8_t* p = src + 3 * i;
          dst[i] = static_cast<uint8_t>(Grey16(p[0] * 0x101u, p[1] * 0x101u, p[2] * 0x101u));
        }
        return;
      default:
        for (size_t i = 0; i < n; ++i) {
          const uint8_t* p = src + 4 * i;
          uint32_t a = p[3] * 0x101u;
          dst[i] = static_cast<uint8_t>(Grey16(p[0] * 0x101u * a / 0xffffu, p[1] * 0x101u * a / 0xffffu,
                                               p[2] * 0x101u * a / 0xffffu));
        }
        return;
    }
  }
  auto at = [src, channels](size_t i, int c) -> uint32_t {
    const uint8_t* p = src + 2 * (i * static_cast<size_t>(channels) + static_cast<size_t>(c));
    return (uint32_t{p[0]} << 8) | p[1];
  };
  for (size_t i = 0; i < n; ++i) {
    switch (channels) {
      case 1: dst[i] = static_cast<uint8_t>(at(i, 0) >> 8); break;
      case 2: {
        uint32_t v = at(i, 0) * at(i, 1) / 0xffffu;
        dst[i] = static_cast<uint8_t>(Grey16(v, v, v));
        break;
      }
      case 3: dst[i] = static_cast<uint8_t>(Grey16(at(i, 0), at(i, 1), at(i, 2))); break;
      default: {
        uint32_t a = at(i, 3);
        dst[i] = static_cast<uint8_t>(Grey16(at(i, 0) * a / 0xffffu, at(i, 1) * a / 0xffffu, at(i, 2) * a / 0xffffu));
      }
    }
  }
}

class GreySink final : public PngRowSink {
 public:
  GreySink(int64_t want_width, int64_t want_height, PngPixelCheck* check)
      : want_w_(want_width), want_h_(want_height), check_(check) {}
  std::string Header(const PngHeader& header, bool& stop) override {
    width = header.Width;
    height = header.Height;
    // A picture of another size than the wanted one stops before its pixels cost memory.
    if (want_w_ > 0 && (width != want_w_ || height != want_h_)) stop = true;
    return "";
  }
  bool ReadsStraight(int channels, int depth) const override { return channels == 1 && depth == 8; }
  void Row(const uint8_t* src, size_t n, int channels, int depth, uint8_t* dst, size_t step) override {
    if (step == 1) {
      RowToGrey(src, n, channels, depth, dst);
      return;
    }
    if (grey_.size() < n) grey_.resize(n);
    RowToGrey(src, n, channels, depth, grey_.data());
    for (size_t i = 0; i < n; ++i) dst[i * step] = grey_[i];
  }
  bool ChecksPixels() const override { return check_ != nullptr; }
  void Final(const uint8_t* pixels, size_t n) override {
    if (check_ != nullptr) check_->Final(pixels, n);
  }

  int64_t width = 0, height = 0;

 private:
  int64_t want_w_, want_h_;
  PngPixelCheck* check_;
  std::vector<uint8_t> grey_;
};

}  // namespace

namespace {

using WriteFn = bool (*)(png_structp, png_infop, const uint8_t*, uint32_t, uint32_t);

// The encoder's frame around one of the writers above; channels bytes a pixel.
std::string EncodeInto(const uint8_t* pix, int64_t width, int64_t height, int channels, WriteFn write,
                       std::string& out) {
  out.clear();
  if (width <= 0 || height <= 0 || width > kMaxPngSide / channels || height > kMaxPngSide) {
    return "png: bad image size " + std::to_string(width) + "x" + std::to_string(height);
  }
  Io io{nullptr, 0, 0, &out, false, {}};
  WriteGuard g;
  g.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (!g.png) return "png: cannot start encoder";
  g.info = png_create_info_struct(g.png);
  if (!g.info) return "png: cannot start encoder";
  png_set_write_fn(g.png, &io, WriteBytes, FlushBytes);
  out.reserve(static_cast<size_t>(width * height * channels / 2 + 1024));
  if (!write(g.png, g.info, pix, static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
    out.clear();
    return Failed(io, "encode failed");
  }
  if (io.out_failed) {
    out.clear();
    return "png: out of memory";
  }
  return "";
}

}  // namespace

std::string EncodePngGrayInto(const uint8_t* pix, int64_t width, int64_t height, std::string& out) {
  return EncodeInto(pix, width, height, 1, WriteAll, out);
}

std::string EncodePngRGBInto(const uint8_t* pix, int64_t width, int64_t height, std::string& out) {
  return EncodeInto(pix, width, height, 3, WriteAllRGB, out);
}

std::string DecodePngRows(std::string_view bytes, int64_t max_pixels, bool read_trailer, PngRowSink& sink,
                          std::vector<uint8_t>& pixels) {
  pixels.clear();
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    return "png: not a PNG file";
  }
  Io io{bytes.data(), bytes.size(), 0, nullptr, false, {}};
  ReadGuard g;
  g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (!g.png) return "png: cannot start decoder";
  g.info = png_create_info_struct(g.png);
  if (!g.info) return "png: cannot start decoder";
  png_set_read_fn(g.png, &io, ReadBytes);
  // Every chunk but the header, palette, transparency and image data is skipped without being
  // buffered: libpng would otherwise take a buffer of the length a chunk claims (up to 2 GiB)
  // before finding that the file ends first.
  png_set_keep_unknown_chunks(g.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  if (sink.ChecksPixels()) png_set_option(g.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  Header h{};
  if (!ReadHeader(g.png, g.info, &h)) return Failed(io, "bad header");
  bool stop = false;
  if (std::string e = sink.Header(PngHeader{h.width, h.height, h.color, h.depth, h.trns}, stop); !e.empty() || stop) {
    return e;
  }
  const int64_t w = h.width, ht = h.height;
  if (w <= 0 || ht <= 0) return "png: empty image";
  if (w * ht > max_pixels) {
    return "png: image too large (" + std::to_string(w) + "x" + std::to_string(ht) + ")";
  }
  if (!SetTransforms(g.png, g.info, &h)) return Failed(io, "bad header");
  if (h.channels < 1 || h.channels > 4 || (h.out_depth != 8 && h.out_depth != 16) ||
      h.rowbytes < static_cast<size_t>(w) * static_cast<size_t>(h.channels * h.out_depth / 8)) {
    return "png: unsupported pixel layout";
  }
  // Deflate expands at most 1032-fold and each pixel takes at least depth bits of the stream, so
  // a file this large may hold every row: the whole output is reserved at once, and rows are
  // decoded into it without growing (and copying) it. The reserve takes address space only;
  // memory is used as rows arrive. A smaller file claiming such a size still grows row by row.
  constexpr uint64_t kMaxInflate = 1032;
  const bool reserved =
      static_cast<uint64_t>(w * ht) * static_cast<uint64_t>(h.depth) <= bytes.size() * kMaxInflate * 8;
  if (reserved) pixels.reserve(static_cast<size_t>(w * ht));
  std::vector<uint8_t> row(h.rowbytes);
  const bool straight = h.interlace == PNG_INTERLACE_NONE && sink.ReadsStraight(h.channels, h.out_depth);
  const int passes = h.interlace == PNG_INTERLACE_NONE ? 1 : 7;
  // Rows stay where they are decoded only in an output that never grows past its reserve.
  const bool final_rows = reserved && passes == 1;
  for (int pass = 0; pass < passes; ++pass) {
    // Adam7: pixel (i, j) of a pass lies at (x0 + i * dx, y0 + j * dy).
    const size_t rows = passes == 1 ? h.height : PNG_PASS_ROWS(h.height, pass);
    const size_t cols = passes == 1 ? h.width : PNG_PASS_COLS(h.width, pass);
    if (rows == 0 || cols == 0) continue;
    const size_t x0 = passes == 1 ? 0 : PNG_PASS_START_COL(pass), dx = passes == 1 ? 1 : size_t{1} << PNG_PASS_COL_SHIFT(pass);
    const size_t y0 = passes == 1 ? 0 : PNG_PASS_START_ROW(pass), dy = passes == 1 ? 1 : size_t{1} << PNG_PASS_ROW_SHIFT(pass);
    for (size_t j = 0; j < rows; ++j) {
      const size_t y = y0 + j * dy;
      // The output grows with the rows actually decoded, so a short file claiming a large
      // image fails before it costs memory.
      if (pixels.size() < (y + 1) * static_cast<size_t>(w)) pixels.resize((y + 1) * static_cast<size_t>(w));
      uint8_t* dst = pixels.data() + y * static_cast<size_t>(w);
      if (straight) {
        if (!ReadRow(g.png, dst)) return Failed(io, "bad image data");
      } else {
        if (!ReadRow(g.png, row.data())) return Failed(io, "bad image data");
        sink.Row(row.data(), cols, h.channels, h.out_depth, dst + x0, dx);
      }
      if (final_rows) sink.Final(pixels.data(), (y + 1) * static_cast<size_t>(w));
    }
  }
  if (read_trailer && !ReadEnd(g.png)) return Failed(io, "bad trailer");
  return "";
}

std::string DecodePngGrayInto(std::string_view bytes, int64_t max_pixels, GrayPixels& out, int64_t want_width,
                              int64_t want_height, PngPixelCheck* check) {
  out = GrayPixels{};
  GreySink sink(want_width, want_height, check);
  if (std::string e = DecodePngRows(bytes, max_pixels, true, sink, out.Data); !e.empty()) return e;
  out.Width = sink.width;
  out.Height = sink.height;
  return "";
}

}  // namespace quev::common::detail
