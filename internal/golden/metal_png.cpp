// Metal picture decoding: the shared PNG row decoder with a per-row test of which pixels are set.
#include "golden/metal_png.hpp"

#include <png.h>

#include "common/png_codec.hpp"

namespace quev::golden::detail {
namespace {

constexpr uint64_t kMaxDeflateRatio = 1032;

// Whether each of n decoded pixels is set. Grey pictures of 8 bits or fewer (no transparency)
// compare their grey with 128; everything else its alpha-premultiplied 16-bit red with 32767.
void RowToSet(const uint8_t* src, size_t n, int channels, int depth, bool plainGrey, uint8_t* dst, size_t step) {
  const size_t ch = static_cast<size_t>(channels);
  const bool alpha = channels == 2 || channels == 4;
  for (size_t i = 0; i < n; ++i) {
    bool set;
    if (plainGrey) {
      set = src[i] >= 128;
    } else if (depth == 8) {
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

class MetalSink final : public common::detail::PngRowSink {
 public:
  MetalSink(std::string_view bytes, int64_t w, int64_t h, MetalPicture& out) : bytes_(bytes), w_(w), h_(h), out_(out) {}

  std::string Header(const common::detail::PngHeader& hd, bool& stop) override {
    out_.Width = hd.Width;
    out_.Height = hd.Height;
    // The size is compared before any pixel memory is taken.
    if (out_.Width != w_ || out_.Height != h_) {
      stop = true;
      return "";
    }
    // Deflate packs at most kMaxDeflateRatio bytes into one, so a picture whose pixel data
    // cannot fit in the file is refused before its pixel memory is taken.
    const int64_t samples = hd.ColorType == PNG_COLOR_TYPE_GRAY || hd.ColorType == PNG_COLOR_TYPE_PALETTE ? 1
                            : hd.ColorType == PNG_COLOR_TYPE_GRAY_ALPHA                                   ? 2
                            : hd.ColorType == PNG_COLOR_TYPE_RGB                                          ? 3
                                                                                                          : 4;
    if (static_cast<uint64_t>(w_) * static_cast<uint64_t>(h_) * static_cast<uint64_t>(samples * hd.BitDepth) / 8 >
        static_cast<uint64_t>(bytes_.size()) * kMaxDeflateRatio)
      return "png: image data too short for its size";
    plainGrey_ = hd.ColorType == PNG_COLOR_TYPE_GRAY && hd.BitDepth <= 8 && !hd.Transparency;
    return "";
  }

  bool ReadsStraight(int, int) const override { return false; }

  void Row(const uint8_t* src, size_t n, int channels, int depth, uint8_t* dst, size_t step) override {
    RowToSet(src, n, channels, depth, plainGrey_, dst, step);
  }

 private:
  std::string_view bytes_;
  int64_t w_, h_;
  MetalPicture& out_;
  bool plainGrey_ = false;
};

}  // namespace

std::string DecodeMetalPng(std::string_view bytes, int64_t w, int64_t h, MetalPicture& out) {
  out = MetalPicture{};
  MetalSink sink(bytes, w, h, out);
  std::vector<uint8_t> set;
  // Nothing after the last row is read.
  if (std::string e = common::detail::DecodePngRows(bytes, common::kMaxPngPixels, false, sink, set); !e.empty())
    return e;
  out.Set = std::move(set);
  return "";
}

}  // namespace quev::golden::detail
