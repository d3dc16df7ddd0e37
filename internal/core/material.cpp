// Material map from layer images and per-material grey statistics.
#include "core/material.hpp"

#include <algorithm>
#include <cmath>

namespace quev::core {

common::Result<std::vector<uint8_t>> BuildMaterialMap(const GrayImage& metal, const GrayImage& sr,
                                                      const GrayImage& open, uint8_t threshold) {
  if (metal.Width != sr.Width || metal.Width != open.Width || metal.Height != sr.Height ||
      metal.Height != open.Height || metal.Data.size() != sr.Data.size() || metal.Data.size() != open.Data.size()) {
    return common::Fail(common::Error("BuildMaterialMap: layer sizes must match"));
  }
  const size_t n = metal.Data.size();
  std::vector<uint8_t> out(n);
  const uint8_t* m = metal.Data.data();
  const uint8_t* s = sr.Data.data();
  const uint8_t* o = open.Data.data();
  for (size_t i = 0; i < n; ++i) {
    uint8_t v = s[i] >= threshold ? kMaterialSR : kMaterialBase;
    v = o[i] >= threshold ? kMaterialOpen : v;
    out[i] = m[i] >= threshold ? kMaterialMetal : v;
  }
  return out;
}

common::Result<MaterialStatSet> MaterialStats(const GrayImage& median, const std::vector<uint8_t>& material) {
  if (median.Width < 0 || median.Height < 0 || material.size() != static_cast<size_t>(median.Width * median.Height) ||
      median.Data.size() != material.size()) {
    return common::Fail(common::Error("MaterialStats: size mismatch"));
  }
  // Integer sums are exact, so they equal real sums taken in pixel order.
  std::array<uint64_t, kMaterialCount> count{}, sum{}, sumsq{};
  const uint8_t* px = median.Data.data();
  for (size_t i = 0; i < material.size(); ++i) {
    uint64_t v = px[i];
    size_t m = material[i] & 3;
    count[m] += 1;
    sum[m] += v;
    sumsq[m] += v * v;
  }
  MaterialStatSet out{};
  for (int m = 0; m < kMaterialCount; ++m) {
    if (count[m] == 0) continue;
    double n = static_cast<double>(count[m]);
    double mean = static_cast<double>(sum[m]) / n;
    out[m].Count = static_cast<int64_t>(count[m]);
    out[m].Mean = mean;
    out[m].Std = std::sqrt(std::max(0.0, static_cast<double>(sumsq[m]) / n - mean * mean));
  }
  return out;
}

}  // namespace quev::core
