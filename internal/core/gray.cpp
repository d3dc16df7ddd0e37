// Bilinear sampling.
#include "core/gray.hpp"

#include <algorithm>

#include "core/bilinear.hpp"

namespace quev::core {

std::pair<double, bool> SampleBilinear(const GrayImage& img, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 ||
      x > static_cast<double>(img.Width - 1) || y > static_cast<double>(img.Height - 1)) {
    return {0.0, false};
  }
  return {detail::BilinearInside(img.Data.data(), img.Width, img.Height, x, y), true};
}

}  // namespace quev::core
