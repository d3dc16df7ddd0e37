// The resampling row of a warp: the plain reference and the choice of kernel.
#include "core/warp_sample.hpp"

#include "common/cpu.hpp"

namespace quev::core::detail {

void SampleRowScalar(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
                     double offset, uint8_t* out, int64_t begin, int64_t n) {
  const double maxx = static_cast<double>(img.Width - 1), maxy = static_cast<double>(img.Height - 1);
  for (int64_t x = begin; x < n; ++x)
    out[x] = SamplePixel(img.Data.data(), img.Width, img.Height, maxx, maxy, sx[x], sy[x], factor[x], gain, offset);
}

// plain: no gain, gradient or offset. Multiplying by 1 and adding 0 change no value that
// reaches the rounding, so such a warp skips them.
void SampleRow(const GrayImage& img, const double* sx, const double* sy, const double* factor, double gain,
               double offset, bool plain, uint8_t* out, int64_t n) {
  if (common::UseAvx2()) {
    SampleRowAvx2(img, sx, sy, factor, gain, offset, plain, out, n);
  } else {
    SampleRowScalar(img, sx, sy, factor, gain, offset, out, 0, n);
  }
}

}  // namespace quev::core::detail
