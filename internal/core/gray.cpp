// Bilinear sampling.
#include "core/gray.hpp"

#include <algorithm>

namespace quev::core {

std::pair<double, bool> SampleBilinear(const GrayImage& img, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 ||
      x > static_cast<double>(img.Width - 1) || y > static_cast<double>(img.Height - 1)) {
    return {0.0, false};
  }
  int64_t x0 = static_cast<int64_t>(std::floor(x));
  int64_t y0 = static_cast<int64_t>(std::floor(y));
  int64_t x1 = std::min(x0 + 1, img.Width - 1);
  int64_t y1 = std::min(y0 + 1, img.Height - 1);
  double fx = x - static_cast<double>(x0);
  double fy = y - static_cast<double>(y0);
  const uint8_t* r0 = img.Data.data() + y0 * img.Width;
  const uint8_t* r1 = img.Data.data() + y1 * img.Width;
  double p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
  double top = p00 + (p10 - p00) * fx;
  double bottom = p01 + (p11 - p01) * fx;
  return {top + (bottom - top) * fy, true};
}

}  // namespace quev::core
