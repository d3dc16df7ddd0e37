// Area downsampling, row-parallel. Block sums are whole numbers, so summing them as integers
// gives exactly the real-valued sum.
#include "core/downsample.hpp"

#include <algorithm>

#include "common/parallel.hpp"
#include "core/bilinear.hpp"

namespace quev::core {

common::Result<GrayImage> DownsampleArea(const GrayImage& img, int64_t f) {
  if (f <= 0) return common::Fail(common::Errorf("DownsampleArea: invalid factor {}", f));
  if (f == 1 || img.Empty()) return img.Clone();
  const int64_t ow = std::max<int64_t>(1, img.Width / f);
  const int64_t oh = std::max<int64_t>(1, img.Height / f);
  GrayImage out(ow, oh, common::kNoFill);
  const int64_t w = img.Width;
  const int64_t bw = std::min(f, img.Width), bh = std::min(f, img.Height);
  const double recip = 1.0 / static_cast<double>(bw * bh);
  common::ParallelRows(oh, [&](int64_t y0, int64_t y1) {
    std::vector<uint64_t> sums(static_cast<size_t>(ow));
    for (int64_t oy = y0; oy < y1; ++oy) {
      std::fill(sums.begin(), sums.end(), 0);
      for (int64_t dy = 0; dy < bh; ++dy) {
        const uint8_t* src = img.Data.data() + (oy * f + dy) * w;
        if (bw == 2) {
          for (int64_t ox = 0; ox < ow; ++ox) sums[ox] += src[2 * ox] + src[2 * ox + 1];
        } else if (bw == 4) {
          for (int64_t ox = 0; ox < ow; ++ox) {
            const uint8_t* s = src + 4 * ox;
            sums[ox] += s[0] + s[1] + s[2] + s[3];
          }
        } else {
          for (int64_t ox = 0; ox < ow; ++ox) {
            const uint8_t* s = src + ox * f;
            uint64_t acc = 0;
            for (int64_t dx = 0; dx < bw; ++dx) acc += s[dx];
            sums[ox] += acc;
          }
        }
      }
      uint8_t* dst = out.Data.data() + oy * ow;
      for (int64_t ox = 0; ox < ow; ++ox) dst[ox] = detail::RoundUnit(static_cast<double>(sums[ox]) * recip);
    }
  });
  return out;
}

}  // namespace quev::core
