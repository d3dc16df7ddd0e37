// The XWD reader of the window tests.
#include "ui/testhelper/xwd.hpp"

#include <bit>

#include "common/fsio.hpp"

namespace quev::ui::testing {
namespace {

uint32_t be32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

// Shift of the lowest set bit of a channel mask.
int shiftOf(uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }

}  // namespace

uint32_t Screen::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= W || y >= H) return 0;
  const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 3;
  return (uint32_t(RGB[i]) << 16) | (uint32_t(RGB[i + 1]) << 8) | RGB[i + 2];
}

common::Result<Screen> ReadXwd(const std::string& path) {
  auto data = common::ReadFile(path, uint64_t(1) << 26);
  if (!data) return common::Fail(data.error());
  const std::string& d = *data;
  if (d.size() < 100) return common::Fail(common::Error("xwd: short header"));
  // Header words: size, version, format, depth, width, height, xoffset, byte order, bitmap unit,
  // bit order, pad, bits per pixel, bytes per line, visual class, red, green, blue mask, ...
  const uint32_t headerSize = be32(d, 0), format = be32(d, 8), w = be32(d, 16), h = be32(d, 20);
  const uint32_t byteOrder = be32(d, 28), bpp = be32(d, 44), bpl = be32(d, 48);
  const uint32_t rmask = be32(d, 56), gmask = be32(d, 60), bmask = be32(d, 64), ncolors = be32(d, 76);
  if (format != 2 || (bpp != 32 && bpp != 24) || w == 0 || h == 0 || w > 16384 || h > 16384)
    return common::Fail(common::Error("xwd: not a true-colour pixmap"));
  const uint64_t start = uint64_t(headerSize) + uint64_t(ncolors) * 12;
  if (uint64_t(bpl) < uint64_t(w) * (bpp / 8) || start + uint64_t(bpl) * h > d.size())
    return common::Fail(common::Error("xwd: short pixel data"));
  Screen s;
  s.W = int(w);
  s.H = int(h);
  s.RGB.resize(size_t(w) * h * 3);
  const int bytes = int(bpp / 8);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const size_t at = size_t(start) + size_t(y) * bpl + size_t(x) * size_t(bytes);
      uint32_t v = 0;
      for (int k = 0; k < bytes; ++k) {
        const uint32_t b = uint8_t(d[at + size_t(k)]);
        v |= byteOrder == 0 ? b << (8 * k) : b << (8 * (bytes - 1 - k));
      }
      uint8_t* o = &s.RGB[(size_t(y) * w + x) * 3];
      o[0] = uint8_t((v & rmask) >> shiftOf(rmask));
      o[1] = uint8_t((v & gmask) >> shiftOf(gmask));
      o[2] = uint8_t((v & bmask) >> shiftOf(bmask));
    }
  return s;
}

}  // namespace quev::ui::testing
