// Area filter by flood fill over explicit stacks of 32-bit pixel indices.
#include "golden/area_filter.hpp"

#include <vector>

#include "golden/board.hpp"

namespace quev::golden {
namespace {

// States of the padded grid: the pixels a flood may enter, those it may not (visited or of
// the other kind), and a one-pixel frame around the image. The frame spares the neighbour
// tests their bounds checks and tells border pixels apart.
constexpr uint8_t kFree = 0, kBlocked = 1, kOutside = 2;

class Flooder {
 public:
  Flooder(int64_t w, int64_t h)
      : w_(w), h_(h), pw_(static_cast<uint32_t>(w + 2)), grid_(static_cast<size_t>((w + 2) * (h + 2)), kOutside) {}

  // Frees the pixels whose set-state is want and blocks the others.
  void Prepare(const uint8_t* pix, bool want) {
    for (int64_t y = 0; y < h_; ++y) {
      const uint8_t* src = pix + y * w_;
      uint8_t* dst = grid_.data() + (y + 1) * pw_ + 1;
      for (int64_t x = 0; x < w_; ++x) dst[x] = (src[x] != 0) == want ? kFree : kBlocked;
    }
  }

  bool Free(int64_t x, int64_t y) const { return grid_[(y + 1) * pw_ + x + 1] == kFree; }

  // Floods from (x, y) over free pixels, blocking them as they are pushed. Lists the first
  // `keep` pixels of the region (image indices) and returns the region's size; `border` tells
  // whether a direct neighbour lies outside the image.
  int64_t Flood(int64_t x, int64_t y, bool eight, int64_t keep, std::vector<uint32_t>& region, bool& border) {
    const int32_t pw = static_cast<int32_t>(pw_);
    const int32_t off[8] = {-1, 1, -pw, pw, -pw - 1, -pw + 1, pw - 1, pw + 1};
    const int neighbours = eight ? 8 : 4;
    uint8_t* g = grid_.data();
    border = false;
    region.clear();
    stack_.clear();
    const uint32_t seed = static_cast<uint32_t>((y + 1) * pw_ + x + 1);
    g[seed] = kBlocked;
    stack_.push_back(seed);
    int64_t size = 0;
    while (!stack_.empty()) {
      const uint32_t p = stack_.back();
      stack_.pop_back();
      if (size < keep) region.push_back(Image(p));
      ++size;
      for (int k = 0; k < neighbours; ++k) {
        const uint32_t q = p + static_cast<uint32_t>(off[k]);
        const uint8_t s = g[q];
        if (s == kFree) {
          g[q] = kBlocked;
          stack_.push_back(q);
        } else if (s == kOutside && k < 4) {
          border = true;
        }
      }
    }
    return size;
  }

 private:
  // The image index y * w + x of the padded index (y + 1) * pw + x + 1.
  uint32_t Image(uint32_t p) const {
    const uint32_t y = p / pw_ - 1;
    return p - pw_ - 1 - 2 * y;
  }

  int64_t w_, h_;
  uint32_t pw_;
  std::vector<uint8_t> grid_;
  std::vector<uint32_t> stack_;
};

}  // namespace

common::Result<Mask> AreaFilter(const Mask& m, int64_t minArea, bool fillHoles) {
  if (m.W > 0 && m.H > 0 && !MaskSizeFits(m.W, m.H))
    return common::Fail(common::Errorf("golden: mask {}x{} is too large to filter", m.W, m.H));
  Mask out = m.Clone();
  if (minArea <= 1 || !m.Valid()) return out;
  const int64_t w = m.W, h = m.H;
  Flooder f(w, h);
  std::vector<uint32_t> region;
  bool border = false;
  // Blobs are grown over the input, so clearing one never changes another. A region that
  // reaches minArea stays, so no more of it is listed.
  f.Prepare(m.Pix.data(), true);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      if (!f.Free(x, y)) continue;
      if (f.Flood(x, y, true, minArea, region, border) < minArea)
        for (uint32_t j : region) out.Pix[j] = 0;
    }
  if (!fillHoles) return out;
  // Holes are judged on the result, so a removed speck counts toward the hole around it.
  // Setting a hole cannot merge it with another: holes are bounded by set pixels.
  f.Prepare(out.Pix.data(), false);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      if (!f.Free(x, y)) continue;
      if (f.Flood(x, y, false, minArea, region, border) < minArea && !border)
        for (uint32_t j : region) out.Pix[j] = 1;
    }
  return out;
}

common::Result<std::optional<Mask>> AreaFilter(const std::optional<Mask>& m, int64_t minArea, bool fillHoles) {
  if (!m) return std::optional<Mask>{};
  auto out = AreaFilter(*m, minArea, fillHoles);
  if (!out) return common::Fail(out.error());
  return std::optional<Mask>(std::move(*out));
}

}  // namespace quev::golden
