// Packing a grey test view with the focus area blended towards its highlight colour.
#include <algorithm>
#include <cstring>

#include "app/defect/focus.hpp"
#include "ui/pack.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::app::defect {

std::vector<uint8_t> tintSpec::pack(const core::GrayImage& img) const {
  if (on()) return PackGrayTint(img, mask.get(), kTintPercent, col);
  return ui::PackGray(img);
}

std::vector<uint8_t> PackGrayTint(const core::GrayImage& img, const quev::golden::Mask* mask, int percent,
                                  std::array<uint8_t, 3> col) {
  const int64_t n = ui::PixelCount(img);
  if (!mask || !mask->Valid() || mask->W != img.Width || mask->H != img.Height || n != mask->W * mask->H)
    return ui::PackGray(img);
  const uint32_t pc = static_cast<uint32_t>(std::clamp(percent, 0, 100));
  // Per colour channel: the colour's share with the rounding term, added to v times the rest.
  const uint32_t keep = 100 - pc;
  const uint32_t addR = col[0] * pc + 50, addG = col[1] * pc + 50, addB = col[2] * pc + 50;
  std::vector<uint8_t> out = ui::GetRGBA(static_cast<size_t>(n) * 4);
  const uint8_t* src = img.Data.data();
  const uint8_t* in = mask->Pix.data();
  uint8_t* dst = out.data();
  ui::parallelRows(n, [&](int64_t start, int64_t end) {
    for (int64_t i = start; i < end; ++i) {
      const uint32_t v = src[i];
      uint32_t px;
      if (in[i] == 0) {
        px = v | v << 8 | v << 16 | 0xff000000u;
      } else {
        // The largest sum is 255 * 100 + 50, so the quotient never exceeds 255.
        const uint32_t r = (v * keep + addR) / 100, g = (v * keep + addG) / 100, b = (v * keep + addB) / 100;
        px = r | g << 8 | b << 16 | 0xff000000u;
      }
      std::memcpy(dst + i * 4, &px, 4);
    }
  });
  return out;
}

}  // namespace quev::app::defect
