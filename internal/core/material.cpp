// Material map from layer images and per-material grey statistics.
#include "core/material.hpp"

#include <algorithm>
#include <cmath>

#include "common/parallel.hpp"

namespace quev::core {

namespace {

// Rows per parallel batch: about a megabyte of each layer at full size.
constexpr int64_t kRowBatch = 64;

bool SameSize(const GrayImage& a, const GrayImage& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Data.size() == b.Data.size();
}

void MapPixels(const uint8_t* m, const uint8_t* s, const uint8_t* o, uint8_t threshold, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t v = s[i] >= threshold ? kMaterialSR : kMaterialBase;
    v = o[i] >= threshold ? kMaterialOpen : v;
    out[i] = m[i] >= threshold ? kMaterialMetal : v;
  }
}

// Integer sums are exact, so sums of parts taken in any order equal real sums in pixel order.
struct StatSums {
  std::array<uint64_t, kMaterialCount> count{}, sum{}, sumsq{};

  void Add(const uint8_t* px, const uint8_t* material, size_t n) {
    // Counts per material and grey first: the sums follow from 1024 bins.
    std::array<std::array<uint32_t, 256>, kMaterialCount> bins{};
    for (size_t i = 0; i < n; ++i) ++bins[material[i] & 3][px[i]];
    for (int m = 0; m < kMaterialCount; ++m) {
      for (uint64_t v = 0; v < 256; ++v) {
        const uint64_t c = bins[m][v];
        count[m] += c;
        sum[m] += c * v;
        sumsq[m] += c * v * v;
      }
    }
  }
  void Add(const StatSums& o) {
    for (int m = 0; m < kMaterialCount; ++m) {
      count[m] += o.count[m];
      sum[m] += o.sum[m];
      sumsq[m] += o.sumsq[m];
    }
  }
  MaterialStatSet Stats() const {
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
};

// Runs fn(begin, end, sums) over batches of at most kRowBatch rows (and 2^24 pixels, so that
// no bin of a batch overflows) in parallel and adds up the batches' sums.
template <class F>
StatSums SumBatches(int64_t width, int64_t height, const F& fn) {
  const int64_t rows = std::max<int64_t>(1, std::min<int64_t>(kRowBatch, (int64_t{1} << 24) / std::max<int64_t>(width, 1)));
  const int64_t batches = (height + rows - 1) / rows;
  std::vector<StatSums> parts(static_cast<size_t>(std::max<int64_t>(batches, 0)));
  common::ParallelBatches(height, rows, [&](int64_t y0, int64_t y1) { fn(y0, y1, parts[static_cast<size_t>(y0 / rows)]); });
  StatSums total;
  for (const StatSums& p : parts) total.Add(p);
  return total;
}

}  // namespace

common::Result<std::vector<uint8_t>> BuildMaterialMap(const GrayImage& metal, const GrayImage& sr,
                                                      const GrayImage& open, uint8_t threshold) {
  if (!SameSize(metal, sr) || !SameSize(metal, open)) {
    return common::Fail(common::Error("BuildMaterialMap: layer sizes must match"));
  }
  const size_t n = metal.Data.size();
  std::vector<uint8_t> out(n);
  constexpr size_t kChunk = size_t{1} << 18;
  common::ParallelBatches(static_cast<int64_t>((n + kChunk - 1) / kChunk), 1, [&](int64_t c0, int64_t c1) {
    const size_t b = static_cast<size_t>(c0) * kChunk, e = std::min(n, static_cast<size_t>(c1) * kChunk);
    MapPixels(metal.Data.data() + b, sr.Data.data() + b, open.Data.data() + b, threshold, e - b, out.data() + b);
  });
  return out;
}

common::Result<MaterialStatSet> MaterialStats(const GrayImage& median, const std::vector<uint8_t>& material) {
  if (median.Width < 0 || median.Height < 0 || material.size() != static_cast<size_t>(median.Width * median.Height) ||
      median.Data.size() != material.size()) {
    return common::Fail(common::Error("MaterialStats: size mismatch"));
  }
  const int64_t w = median.Width;
  StatSums s = SumBatches(w, median.Height, [&](int64_t y0, int64_t y1, StatSums& part) {
    const size_t b = static_cast<size_t>(y0 * w);
    part.Add(median.Data.data() + b, material.data() + b, static_cast<size_t>((y1 - y0) * w));
  });
  return s.Stats();
}

common::Result<MaterialLayers> BuildMaterialLayers(const GrayImage& metal, const GrayImage& sr, const GrayImage& open,
                                                   const GrayImage& median, uint8_t threshold) {
  if (!SameSize(metal, sr) || !SameSize(metal, open)) {
    return common::Fail(common::Error("BuildMaterialMap: layer sizes must match"));
  }
  if (median.Width < 0 || median.Height < 0 || metal.Data.size() != static_cast<size_t>(median.Width * median.Height)) {
    return common::Fail(common::Errorf("MEDIAN {}x{} does not match layers", median.Width, median.Height));
  }
  if (median.Data.size() != metal.Data.size()) return common::Fail(common::Error("MaterialStats: size mismatch"));
  const int64_t w = median.Width;
  MaterialLayers out;
  out.Map.resize(median.Data.size());
  StatSums s = SumBatches(w, median.Height, [&](int64_t y0, int64_t y1, StatSums& part) {
    const size_t b = static_cast<size_t>(y0 * w), n = static_cast<size_t>((y1 - y0) * w);
    MapPixels(metal.Data.data() + b, sr.Data.data() + b, open.Data.data() + b, threshold, n, out.Map.data() + b);
    part.Add(median.Data.data() + b, out.Map.data() + b, n);
  });
  out.Stats = s.Stats();
  return out;
}

}  // namespace quev::core
