// Area filter by flood fill over explicit stacks of 32-bit pixel indices.
#include "golden/area_filter.hpp"

#include <vector>

namespace quev::golden {
namespace {

// Flags of the padded grid: a one-pixel frame of kOutside around the image spares the
// neighbour tests their bounds checks and tells border pixels apart.
constexpr uint8_t kFree = 0, kVisited = 1, kOutside = 2;

class Flooder {
 public:
  Flooder(int64_t w, int64_t h) : w_(w), h_(h), pw_(w + 2), flags_(static_cast<size_t>((w + 2) * (h + 2))) {}

  // Marks every image pixel free and the frame outside.
  void Reset() {
    std::fill(flags_.begin(), flags_.end(), kFree);
    for (int64_t x = 0; x < pw_; ++x) flags_[x] = flags_[(h_ + 1) * pw_ + x] = kOutside;
    for (int64_t y = 0; y < h_ + 2; ++y) flags_[y * pw_] = flags_[y * pw_ + w_ + 1] = kOutside;
  }

  bool Visited(int64_t x, int64_t y) const { return flags_[(y + 1) * pw_ + x + 1] != kFree; }

  // Floods from (x, y) over pixels whose set-state is want, marking them visited as they are
  // pushed. Keeps the first `keep` pixels of the region (image indices) and returns the
  // region's size; `border` tells whether it touches the outer rows or columns.
  int64_t Flood(const uint8_t* pix, int64_t x, int64_t y, bool want, bool eight, int64_t keep,
                std::vector<uint32_t>& region, bool& border) {
    const uint32_t pw = static_cast<uint32_t>(pw_);
    // Image index of a padded index p = (y + 1) * pw + x + 1 is y * w + x = p - pw - 1 - 2y.
    auto image = [&](uint32_t p) { return p - pw - 1 - 2 * (p / pw - 1); };
    const int32_t off8[8] = {-1, 1, -static_cast<int32_t>(pw), static_cast<int32_t>(pw),
                             -static_cast<int32_t>(pw) - 1, -static_cast<int32_t>(pw) + 1,
                             static_cast<int32_t>(pw) - 1, static_cast<int32_t>(pw) + 1};
    const int neighbours = eight ? 8 : 4;
    border = false;
    region.clear();
    stack_.clear();
    const uint32_t seed = static_cast<uint32_t>((y + 1) * pw_ + x + 1);
    flags_[seed] = kVisited;
    stack_.push_back(seed);
    int64_t size = 0;
    while (!stack_.empty()) {
      const uint32_t p = stack_.back();
      stack_.pop_back();
      const uint32_t i = image(p);
      if (size < keep) region.push_back(i);
      ++size;
      for (int k = 0; k < neighbours; ++k) {
        const uint32_t q = p + static_cast<uint32_t>(off8[k]);
        const uint8_t f = flags_[q];
        if (f == kOutside) {
          // Every border pixel has one of its four direct neighbours outside.
          border = true;
          continue;
        }
        if (f == kFree && (pix[image(q)] != 0) == want) {
          flags_[q] = kVisited;
          stack_.push_back(q);
        }
      }
    }
    return size;
  }

 private:
  int64_t w_, h_, pw_;
  std::vector<uint8_t> flags_;
  std::vector<uint32_t> stack_;
};

}  // namespace

Mask AreaFilter(const Mask& m, int64_t minArea, bool fillHoles) {
  Mask out = m.Clone();
  if (minArea <= 1 || !m.Valid() || (m.W + 2) * (m.H + 2) >= kMaxFilterPixels) return out;
  const int64_t w = m.W, h = m.H;
  Flooder f(w, h);
  std::vector<uint32_t> region;
  bool border = false;
  // Blobs are grown over the input, so clearing one never changes another. A region that
  // reaches minArea stays, so no more of it is listed.
  f.Reset();
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      if (m.Pix[y * w + x] == 0 || f.Visited(x, y)) continue;
      if (f.Flood(m.Pix.data(), x, y, true, true, minArea, region, border) < minArea)
        for (uint32_t j : region) out.Pix[j] = 0;
    }
  if (!fillHoles) return out;
  // Holes are judged on the result, so a removed speck counts toward the hole around it.
  // Setting a hole cannot merge it with another: holes are bounded by set pixels.
  f.Reset();
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      if (out.Pix[y * w + x] != 0 || f.Visited(x, y)) continue;
      if (f.Flood(out.Pix.data(), x, y, false, false, minArea, region, border) < minArea && !border)
        for (uint32_t j : region) out.Pix[j] = 1;
    }
  return out;
}

std::optional<Mask> AreaFilter(const std::optional<Mask>& m, int64_t minArea, bool fillHoles) {
  if (!m) return std::nullopt;
  return AreaFilter(*m, minArea, fillHoles);
}

}  // namespace quev::golden
