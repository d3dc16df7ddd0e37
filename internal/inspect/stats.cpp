// Per-material statistics over parallel rows.
#include "inspect/stats.hpp"

#include <algorithm>
#include <mutex>

#include "common/parallel.hpp"

namespace quev::inspect::detail {

std::array<StatsAcc, kMaterials> parallelStats(const ImageView& img, const Mask& excl, const RegionsView& reg) {
  struct Sums {
    int64_t count = 0, sum = 0, sumSq = 0;
    int min = 255, max = 0;
  };
  std::array<Sums, kMaterials> total{};
  std::mutex mu;
  const int64_t w = img.Width;
  common::ParallelRows(img.Height, [&](int64_t y0, int64_t y1) {
    // A grey histogram per material: the sums follow from it exactly and the loop stays simple.
    std::array<std::array<int64_t, 256>, kMaterials> hist{};
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* mat = reg.Material.data() + y * w;
      const uint8_t* pix = img.Pix.data() + y * w;
      const uint8_t* ex = excl.empty() ? nullptr : excl.data() + y * w;
      if (ex) {
        for (int64_t x = 0; x < w; ++x) hist[mat[x]][pix[x]] += ex[x] == 0;
      } else {
        for (int64_t x = 0; x < w; ++x) hist[mat[x]][pix[x]] += 1;
      }
    }
    std::array<Sums, kMaterials> part{};
    for (int m = 0; m < kMaterials; ++m) {
      for (int v = 0; v < 256; ++v) {
        const int64_t c = hist[m][v];
        if (c == 0) continue;
        part[m].count += c;
        part[m].sum += c * v;
        part[m].sumSq += c * v * v;
        part[m].min = std::min(part[m].min, v);
        part[m].max = std::max(part[m].max, v);
      }
    }
    std::lock_guard lock(mu);
    for (int m = 0; m < kMaterials; ++m) {
      if (part[m].count == 0) continue;
      total[m].count += part[m].count;
      total[m].sum += part[m].sum;
      total[m].sumSq += part[m].sumSq;
      total[m].min = std::min(total[m].min, part[m].min);
      total[m].max = std::max(total[m].max, part[m].max);
    }
  });
  std::array<StatsAcc, kMaterials> out{};
  for (int m = 0; m < kMaterials; ++m) {
    out[m].count = total[m].count;
    out[m].sum = static_cast<double>(total[m].sum);
    out[m].sumSq = static_cast<double>(total[m].sumSq);
    out[m].min = static_cast<uint8_t>(total[m].min);
    out[m].max = static_cast<uint8_t>(total[m].max);
  }
  return out;
}

}  // namespace quev::inspect::detail
