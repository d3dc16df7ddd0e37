// PNG encoding of 8-bit grey and RGB, decoding to 8-bit grey, and the row-by-row decoding core that other one-byte-
// per-pixel readers share, with plain string errors (built by both the project and the fuzzing
// compiler).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quev::common {

// Larger images are refused before their pixels are allocated.
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 31;

// Pixel (x, y) is Data[y * Width + x].
struct GrayPixels {
  int64_t Width = 0;
  int64_t Height = 0;
  std::vector<uint8_t> Data;
};

namespace detail {

// The picture as its header stores it, before any expansion.
struct PngHeader {
  uint32_t Width = 0;
  uint32_t Height = 0;
  int ColorType = 0;
  int BitDepth = 0;
  bool Transparency = false;  // a tRNS chunk, decoded as an alpha channel
};

// What a reader built on DecodePngRows supplies: its look at the header and its per-row conversion.
class PngRowSink {
 public:
  virtual ~PngRowSink() = default;
  // Runs before any pixel memory is taken. The empty text goes on, any other text is the error;
  // setting stop ends decoding there with success and no pixels.
  virtual std::string Header(const PngHeader& header, bool& stop) = 0;
  // Whether rows of one 8-bit channel already are the output, so they are read straight into it.
  virtual bool ReadsStraight(int channels, int depth) const = 0;
  // Converts n decoded pixels at src, `channels` samples each (8-bit, or 16-bit big-endian when
  // depth is 16, alpha last), to one byte each at dst[0], dst[step], dst[2 * step], ...
  virtual void Row(const uint8_t* src, size_t n, int channels, int depth, uint8_t* dst, size_t step) = 0;
  // Whether the sink checks the decoded pixels against a digest of its own, a stronger check
  // than the stream's Adler-32, which is then skipped. Chunk CRCs are checked either way.
  virtual bool ChecksPixels() const { return false; }
  // The first n bytes of the output at pixels are final and stay where they are until decoding
  // ends. Reported as rows complete when the output was reserved whole and is not interlaced.
  virtual void Final(const uint8_t* /*pixels*/, size_t /*n*/) {}
};

// Decodes a PNG to one byte per pixel, pixel (x, y) at pixels[y * width + x]: palettes become
// RGB, grey below 8 bits is scaled to 8, transparency becomes alpha, 16-bit samples stay 16-bit.
// Interlaced pictures come pass by pass. Pictures of more than max_pixels pixels are refused
// before their pixels are allocated, and pixels grows only as rows decode. read_trailer also
// checks what follows the image data. Returns the empty text on success, else the error message.
std::string DecodePngRows(std::string_view bytes, int64_t max_pixels, bool read_trailer, PngRowSink& sink,
                          std::vector<uint8_t>& pixels);

// Each returns the empty text on success, else the error message.
std::string EncodePngGrayInto(const uint8_t* pix, int64_t width, int64_t height, std::string& out);
// pix holds width * height * 3 bytes (red, green, blue), top row first.
std::string EncodePngRGBInto(const uint8_t* pix, int64_t width, int64_t height, std::string& out);
// With want_width above 0, a picture of another size than want_width x want_height decodes no
// pixels: out holds its size and no data.
// A caller's own check of the decoded pixels by their digest, told of the rows as they become
// final (as PngRowSink::Final).
class PngPixelCheck {
 public:
  virtual ~PngPixelCheck() = default;
  virtual void Final(const uint8_t* pixels, size_t n) = 0;
};

// With a check, the stream's Adler-32 is left to it.
std::string DecodePngGrayInto(std::string_view bytes, int64_t max_pixels, GrayPixels& out, int64_t want_width = 0,
                              int64_t want_height = 0, PngPixelCheck* check = nullptr);

}  // namespace detail
}  // namespace quev::common
