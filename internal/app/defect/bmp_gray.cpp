// BMP files to 8-bit grey through stb_image.
#include <climits>
#include <cstdlib>
#include <memory>

#include "app/defect/gray_decode.hpp"

// Only the BMP reader, kept private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace quev::app::defect::detail {
namespace {

uint32_t le(std::string_view b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint32_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
  return v;
}

// stb_image reads past the end of a short file as zeros; an uncompressed file must hold every
// row it claims (bit-field files as well).
bool holdsRows(std::string_view b, int64_t w, int64_t h) {
  if (b.size() < 30) return false;
  const uint32_t header = le(b, 14, 4);
  const uint64_t bpp = header == 12 ? le(b, 24, 2) : le(b, 28, 2);
  const uint64_t stride = (static_cast<uint64_t>(w) * bpp + 31) / 32 * 4;
  return b.size() >= uint64_t{le(b, 10, 4)} + stride * static_cast<uint64_t>(h);
}

}  // namespace

std::string decodeBmpGray(std::string_view bytes, int64_t want_width, int64_t want_height, int64_t max_pixels,
                          core::GrayImage& out) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return "bmp: file too large";
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int x = 0, y = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &x, &y, &comp)) return std::string("bmp: ") + stbi_failure_reason();
  // The header's height is negative for rows stored top first.
  const int64_t w = x, h = y < 0 ? -int64_t{y} : int64_t{y};
  if (headerStops(w, h, want_width, want_height, out)) return "";
  if (w * h > max_pixels) return "bmp: image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
  if (!holdsRows(bytes, w, h)) return "bmp: unexpected end of file";
  std::unique_ptr<stbi_uc, void (*)(void*)> pix(stbi_load_from_memory(data, len, &x, &y, &comp, 0), stbi_image_free);
  if (!pix) return std::string("bmp: ") + stbi_failure_reason();
  if (x != w || y != h || (comp != 3 && comp != 4)) return "bmp: unsupported pixel layout";
  out.Width = w;
  out.Height = h;
  out.Data.resize(static_cast<size_t>(w * h));
  const stbi_uc* s = pix.get();
  for (size_t i = 0; i < out.Data.size(); ++i, s += comp) {
    uint32_t r = s[0] * 0x101u, g = s[1] * 0x101u, b = s[2] * 0x101u;
    if (comp == 4) {
      const uint32_t a = s[3] * 0x101u;
      r = r * a / 0xffffu;
      g = g * a / 0xffffu;
      b = b * a / 0xffffu;
    }
    out.Data[i] = GreyOf16(r, g, b);
  }
  return "";
}

}  // namespace quev::app::defect::detail
