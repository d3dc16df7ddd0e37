// Median background: the pixel codes of each material and the sliding-histogram medians.
#include "inspect/background.hpp"

#include <algorithm>
#include <mutex>

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "inspect/background_rows.hpp"

namespace quev::inspect::detail {

namespace {

// Bin for pixels that do not take part; it keeps the column updates free of branches.
constexpr uint16_t kOut = kBackgroundOut;

constexpr int64_t kBatchRows = 8;

uint8_t roundByte(double v) {
  const double r = std::round(v);  // halves away from zero
  return static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
}

// The plain form: one histogram per row, slid along it.
void MedianRowsPlain(const uint16_t* code, const uint8_t* image, const uint8_t* rowHas, int64_t w, int64_t h, int64_t r,
                     int64_t y0, int64_t y1, int16_t* resid, BackgroundSums& sums) {
  // Two interleaved histograms (even and odd window rows) halve the chains of updates to one bin.
  std::array<int32_t, 2 * 257> hist;
  int32_t c = 0;
  for (int64_t y = y0; y < y1; ++y) {
    if (!rowHas[y]) continue;
    const int64_t ya = std::max<int64_t>(0, y - r), yb = std::min(h - 1, y + r);
    const int64_t rows = yb - ya + 1;
    const uint16_t* top = code + ya * w;
    const uint16_t* row = code + y * w;
    const uint8_t* pix = image + y * w;
    int16_t* res = resid + y * w;
    int32_t* __restrict hs = hist.data();
    const int64_t W = w, R = r, rowsN = rows;
    // Adds (or with delta -1 removes) column x; returns the change of below.
    auto column = [hs, top, W, rowsN](int64_t x, int32_t delta, int32_t c) {
      const uint16_t* p = top + x;
      int32_t db = 0;
      for (int64_t k = 0; k < rowsN; ++k, p += W) {
        const uint16_t v = *p;
        hs[(k & 1) * 257 + v] += delta;
        db += v < c;
      }
      return delta * db;
    };
    // Moves the window one column to the right where both columns lie inside the image.
    auto slide = [hs, top, W, R, rowsN](int64_t x, int32_t c) {
      const uint16_t* po = top + x - R - 1;
      const uint16_t* pn = top + x + R;
      int32_t db = 0;
      int64_t k = 0;
      for (; k + 1 < rowsN; k += 2, po += 2 * W, pn += 2 * W) {
        const uint16_t o0 = po[0], n0 = pn[0], o1 = po[W], n1 = pn[W];
        hs[o0] -= 1;
        hs[257 + o1] -= 1;
        hs[n0] += 1;
        hs[257 + n1] += 1;
        db += static_cast<int32_t>(n0 < c) - static_cast<int32_t>(o0 < c) + static_cast<int32_t>(n1 < c) -
              static_cast<int32_t>(o1 < c);
      }
      if (k < rowsN) {
        const uint16_t o = *po, n = *pn;
        hs[o] -= 1;
        hs[n] += 1;
        db += static_cast<int32_t>(n < c) - static_cast<int32_t>(o < c);
      }
      return db;
    };
    // The histogram is valid for the window of column cur; a jump longer than a window is
    // cheaper as a rebuild, which gives the same counts. The cursor c may start anywhere as
    // long as below counts the values under it: a rebuild keeps it near the last median.
    int64_t cur = -1;
    int32_t below = 0;
    for (int64_t x = 0; x < W; ++x) {
      if (row[x] == kOut) continue;
      if (cur < 0 || x - cur > 2 * R + 1) {
        hist.fill(0);
        below = 0;
        for (int64_t xx = std::max<int64_t>(0, x - R); xx <= std::min(W - 1, x + R); ++xx) below += column(xx, 1, c);
      } else {
        for (int64_t s = cur + 1; s <= x; ++s) {
          if (s - R - 1 >= 0 && s + R < W) {
            below += slide(s, c);
          } else {
            if (s - R - 1 >= 0) below += column(s - R - 1, -1, c);
            if (s + R < W) below += column(s + R, 1, c);
          }
        }
      }
      cur = x;
      const int64_t cols = std::min(w - 1, x + r) - std::max<int64_t>(0, x - r) + 1;
      const int32_t cnt = static_cast<int32_t>(rows * cols) - hist[kOut] - hist[257 + kOut];
      const int32_t half = cnt / 2;
      while (below > half) {
        --c;
        below -= hist[c] + hist[257 + c];
      }
      while (below + hist[c] + hist[257 + c] <= half) {
        below += hist[c] + hist[257 + c];
        ++c;
      }
      const int d = static_cast<int>(pix[x]) - c;
      res[x] = static_cast<int16_t>(d);
      sums.add(pix[x], d);
    }
  }
}

}  // namespace

std::pair<uint8_t, uint8_t> LocalBackground::minmax(int m) const {
  if (count[m] == 0) return {0, 0};
  return {roundByte(minD[m] + anchor[m]), roundByte(maxD[m] + anchor[m])};
}

LocalBackground computeBackground(const ImageView& img, const Mask& excl, int64_t radius, const RegionsView& reg,
                                  const std::array<bool, kMaterials>& use) {
  const int64_t w = img.Width, h = img.Height, r = std::max<int64_t>(radius, 0);
  const size_t n = static_cast<size_t>(w * h);
  LocalBackground bg;
  // Zeroed on the workers: most pixels keep the 0.
  bg.resid.resize(n, common::kNoFill);
  common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
    std::fill(bg.resid.begin() + y0 * w, bg.resid.begin() + y1 * w, int16_t{0});
  });
  bg.minD.fill(32767);
  bg.maxD.fill(-32768);
  bg.use = use;
  common::Buffer<uint16_t> code;
  std::vector<uint8_t> rowHas;
  // The column-histogram kernel reads the materials itself and works on tall batches, each
  // starting by filling its histograms.
  const bool vector = common::UseAvx2() && r <= kColumnMedianMaxRadius;
  const int64_t workers = common::Workers();
  const int64_t vectorBatch = vector ? std::max(8 * (2 * r + 1), (h + 4 * workers - 1) / (4 * workers)) : 0;
  for (int m = 0; m < kMaterials; ++m) {
    if (!use[m]) continue;
    BackgroundSums total;
    std::mutex mu;
    // Integer sums: the merge order does not change the totals.
    auto merge = [&](const BackgroundSums& part) {
      std::lock_guard lock(mu);
      total.merge(part);
    };
    if (vector) {
      const BackgroundPass pass{.pix = img.Pix.data(), .material = reg.Material.data(),
                                .excl = excl.empty() ? nullptr : excl.data(), .m = m, .w = w, .h = h, .r = r};
      common::ParallelBatches(h, vectorBatch, [&](int64_t y0, int64_t y1) {
        BackgroundSums part;
        MedianRowsAvx2(pass, y0, y1, bg.resid.data(), part);
        merge(part);
      });
    } else {
      // Pixel codes for this pass: the grey value when eligible, else the spare bin.
      code.resize(n, common::kNoFill);  // every pixel is written below
      rowHas.assign(static_cast<size_t>(h), 0);
      common::ParallelRows(h, [&](int64_t y0, int64_t y1) {
        for (int64_t y = y0; y < y1; ++y) {
          const int64_t b = y * w;
          const uint8_t* mat = reg.Material.data() + b;
          const uint8_t* pix = img.Pix.data() + b;
          const uint8_t* ex = excl.empty() ? nullptr : excl.data() + b;
          uint16_t* c = code.data() + b;
          uint16_t any = 0;
          if (ex) {
            for (int64_t x = 0; x < w; ++x) {
              const bool e = mat[x] == m && ex[x] == 0;
              c[x] = e ? pix[x] : kOut;
              any |= e;
            }
          } else {
            for (int64_t x = 0; x < w; ++x) {
              const bool e = mat[x] == m;
              c[x] = e ? pix[x] : kOut;
              any |= e;
            }
          }
          rowHas[y] = any != 0;
        }
      });
      if (std::find(rowHas.begin(), rowHas.end(), 1) == rowHas.end()) continue;
      // Rows are independent: small batches claimed as workers come free balance the rows'
      // uneven costs and a held-up worker.
      common::ParallelBatches(h, kBatchRows, [&](int64_t y0, int64_t y1) {
        BackgroundSums part;
        MedianRowsPlain(code.data(), img.Pix.data(), rowHas.data(), w, h, r, y0, y1, bg.resid.data(), part);
        merge(part);
      });
    }
    bg.count[m] = total.count;
    bg.sumV[m] = static_cast<double>(total.sumV);
    bg.sumD[m] = static_cast<double>(total.sumD);
    bg.sumDD[m] = static_cast<double>(total.sumDD);
    bg.minD[m] = static_cast<int16_t>(total.minD);
    bg.maxD[m] = static_cast<int16_t>(total.maxD);
  }
  for (int m = 0; m < kMaterials; ++m) {
    if (bg.count[m] == 0) {
      bg.minD[m] = 0;
      bg.maxD[m] = 0;
    } else {
      bg.anchor[m] = (bg.sumV[m] - bg.sumD[m]) / static_cast<double>(bg.count[m]);
    }
  }
  return bg;
}

}  // namespace quev::inspect::detail
