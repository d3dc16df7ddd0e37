// Checks of the inspection inputs before any buffer is read.
#include "inspect/input.hpp"

#include <algorithm>
#include <cstring>

namespace quev::inspect::detail {

using common::Errorf;
using common::Fail;

namespace {
constexpr int kMaxMaterialValue = 3;
}

common::Status validateInputs(const ImageView& img, const RegionsView& reg) {
  if (img.Width <= 0 || img.Height <= 0) return Fail(Errorf("图像尺寸非法：{}x{}", img.Width, img.Height));
  // Sizes whose product overflows cannot match any buffer.
  const uint64_t n = static_cast<uint64_t>(img.Width) * static_cast<uint64_t>(img.Height);
  if (img.Width > (int64_t{1} << 31) || img.Height > (int64_t{1} << 31) || img.Pix.size() != n) {
    return Fail(Errorf("图像像素数 {} 与尺寸 {}x{} 不匹配", img.Pix.size(), img.Width, img.Height));
  }
  if (reg.Width != img.Width || reg.Height != img.Height) {
    return Fail(Errorf("材质图尺寸 {}x{} 与图像 {}x{} 不匹配", reg.Width, reg.Height, img.Width, img.Height));
  }
  if (reg.Material.size() != n) {
    return Fail(Errorf("材质图元素数 {} 与尺寸 {}x{} 不匹配", reg.Material.size(), reg.Width, reg.Height));
  }
  if (!reg.Skip.empty() && reg.Skip.size() != n) {
    return Fail(Errorf("Skip 掩码元素数 {} 与尺寸 {}x{} 不匹配", reg.Skip.size(), reg.Width, reg.Height));
  }
  // Each block's largest value first, a loop without an exit that vectorises; only a block that
  // holds a bad value is searched for its first one.
  const uint8_t* m = reg.Material.data();
  constexpr uint64_t kBlock = 4096;
  for (uint64_t b = 0; b < n; b += kBlock) {
    const uint64_t e = std::min(n, b + kBlock);
    uint8_t top = 0;
    for (uint64_t i = b; i < e; ++i) top = std::max(top, m[i]);
    if (top <= kMaxMaterialValue) continue;
    for (uint64_t i = b; i < e; ++i) {
      if (m[i] > kMaxMaterialValue) {
        return Fail(Errorf("像素 {} 的材质值 {} 非法（必须 <= {}）", i, m[i], kMaxMaterialValue));
      }
    }
  }
  return {};
}

}  // namespace quev::inspect::detail
