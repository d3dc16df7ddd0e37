// Template-times-image sums over a block of windows: the plain reference and its AVX2 form.
#pragma once

#include <cstdint>
#include <vector>

namespace quev::core::detail {

// Template and image block as 16-bit values, rows padded with zeros to a multiple of 16 so a
// kernel can read whole vectors.
struct Block16 {
  int64_t tw = 0, th = 0, tstride = 0;  // template size and row stride
  int64_t cols = 0, rows = 0, istride = 0;  // windows in the block, image row stride
  std::vector<int16_t> tpl, img;
};

// out[i * cols + j] = sum of template * image over the window at (j, i) of the block. The lanes
// of a 32-bit accumulator take at most kFlushMadds multiply-adds before they move to 64 bits.
inline constexpr int64_t kFlushMadds = 16384;  // 16384 * 2 * 255 * 255 < 2^31

void CrossScalar(const Block16& b, int64_t* out);
// The same sums (AVX2 processors); needs tstride / 16 <= kFlushMadds.
void CrossAvx2(const Block16& b, int64_t* out);

}  // namespace quev::core::detail
