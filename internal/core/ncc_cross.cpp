// Template-times-image sums over a block of windows, plain.
#include "core/ncc_cross.hpp"

namespace quev::core::detail {

void CrossScalar(const Block16& b, int64_t* out) {
  for (int64_t i = 0; i < b.rows; ++i)
    for (int64_t j = 0; j < b.cols; ++j) {
      int64_t total = 0;
      for (int64_t r = 0; r < b.th; ++r) {
        const int16_t* t = b.tpl.data() + r * b.tstride;
        const int16_t* p = b.img.data() + (i + r) * b.istride + j;
        for (int64_t k = 0; k < b.tw; ++k) total += static_cast<int32_t>(t[k]) * p[k];
      }
      out[i * b.cols + j] = total;
    }
}

}  // namespace quev::core::detail
