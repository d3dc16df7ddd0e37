// Scales an 8-bit grey TIFF to a given size by nearest neighbour: a large copy of a sample model
// for measuring the window programs on pictures of a real camera's size.
//   scale_tiff IN OUT WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>

#include "core/tiff.hpp"
#include "tiff_write.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: scale_tiff IN OUT WIDTH HEIGHT\n");
    return 2;
  }
  const int64_t w = std::atoll(argv[3]), h = std::atoll(argv[4]);
  auto in = quev::core::ReadTiffGray(argv[1]);
  if (!in || w <= 0 || h <= 0 || in->Width <= 0 || in->Height <= 0) {
    std::fprintf(stderr, "scale_tiff: %s\n", in ? "bad size" : in.error().Message().c_str());
    return 1;
  }
  quev::core::GrayImage out(w, h);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) out.Data[y * w + x] = in->Data[(y * in->Height / h) * in->Width + x * in->Width / w];
  if (auto s = quev::mkref::WriteTiff(argv[2], out); !s) {
    std::fprintf(stderr, "scale_tiff: %s\n", s.error().Message().c_str());
    return 1;
  }
  return 0;
}
