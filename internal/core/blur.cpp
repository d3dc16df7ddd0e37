// Gaussian blur: real-valued separable passes, bit-exact to the tap order -r..r.
#include "core/blur.hpp"

#include <algorithm>
#include <cmath>

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "core/blur_rows.hpp"
#include "core/pixel_round.hpp"

#ifndef QUEV_BLUR_STRIP
#define QUEV_BLUR_STRIP 1024
#endif

namespace quev::core {

std::vector<double> gaussianKernel(double sigma) {
  // Radii beyond this (and infinite or NaN sigmas) give no kernel: it could not be held anyway.
  constexpr double kMaxRadius = 0x1p30;
  if (!(3 * sigma <= kMaxRadius)) return {};
  auto r = static_cast<int64_t>(std::ceil(3 * sigma));
  std::vector<double> k(static_cast<size_t>(2 * r + 1));
  double sum = 0;
  for (int64_t i = 0; i <= 2 * r; ++i) {
    double d = static_cast<double>(i - r);
    k[static_cast<size_t>(i)] = std::exp(-(d * d) / ((sigma + sigma) * sigma));
  }
  for (double v : k) sum += v;
  for (double& v : k) v /= sum;
  return k;
}

namespace {

// Each output column accumulates its taps in order, one multiply and one add per tap (never a
// fused multiply-add): the definition the vector path's bytes must equal.

void HorizontalScalar(const double* padded, int64_t x, int64_t width, const double* k, int64_t taps, double* out) {
  for (; x < width; ++x) {
    double a = padded[x] * k[0];
    for (int64_t i = 1; i < taps; ++i) a += padded[x + i] * k[i];
    out[x] = a;
  }
}

void VerticalScalar(const double* const* rows, int64_t x, int64_t width, const double* k, int64_t taps,
                    uint8_t* out) {
  for (; x < width; ++x) {
    double a = rows[0][x] * k[0];
    for (int64_t i = 1; i < taps; ++i) a += rows[i][x] * k[i];
    out[x] = detail::RoundUnit(a);  // sums of non-negative taps over bytes lie in 0..255
  }
}

}  // namespace

bool detail::SymmetricKernel(const double* k, int64_t taps) {
  for (int64_t i = 0; i < taps / 2; ++i)
    if (k[i] != k[taps - 1 - i]) return false;
  return taps % 2 == 1;
}

uint8_t detail::BlurPixelExact(const uint8_t* src, int64_t w, int64_t h, int64_t x, int64_t y, const double* k,
                               int64_t taps) {
  const int64_t r = taps / 2;
  if (taps <= kBlurFloatMaxTaps && x >= r && x + r < w && y >= r && y + r < h) {
    // Away from the edges: the same sums in the same order, every row's chain in flight at once.
    double a[kBlurFloatMaxTaps] = {};
    const uint8_t* s = src + (y - r) * w + (x - r);
    for (int64_t j = 0; j < taps; ++j) a[j] = s[j * w] * k[0];
    for (int64_t i = 1; i < taps; ++i)
      for (int64_t j = 0; j < taps; ++j) a[j] += s[j * w + i] * k[i];
    double v = a[0] * k[0];
    for (int64_t j = 1; j < taps; ++j) v += a[j] * k[j];
    return detail::RoundUnit(v);
  }
  auto horizontal = [&](int64_t row) {
    const uint8_t* s = src + std::clamp<int64_t>(row, 0, h - 1) * w;
    double a = s[std::clamp<int64_t>(x - r, 0, w - 1)] * k[0];
    for (int64_t i = 1; i < taps; ++i) a += s[std::clamp<int64_t>(x + i - r, 0, w - 1)] * k[i];
    return a;
  };
  double a = horizontal(y - r) * k[0];
  for (int64_t i = 1; i < taps; ++i) a += horizontal(y + i - r) * k[i];
  return detail::RoundUnit(a);
}

GrayImage GaussianBlur(const GrayImage& img, double sigma) {
  if (!(sigma > 0) || img.Empty()) return img.Clone();
  std::vector<double> k = gaussianKernel(sigma);
  if (k.empty()) return img.Clone();
  const auto taps = static_cast<int64_t>(k.size());
  const int64_t r = taps / 2;
  const int64_t w = img.Width, h = img.Height;
  GrayImage out(w, h, common::kNoFill);

  const int64_t workers = common::Workers();
#if defined(__x86_64__)
  // The vector path makes each output row on its own: batches need no warm-up, only the rows a
  // batch shares with its neighbour are read twice.
  if (common::UseAvx2() && taps <= detail::kBlurFloatMaxTaps && detail::SymmetricKernel(k.data(), taps)) {
    const int64_t batch = std::max<int64_t>(16, (h + 8 * workers - 1) / (8 * workers));
    common::ParallelBatches(h, batch, [&](int64_t y0, int64_t y1) {
      detail::BlurRowsAvx2(img.Data.data(), w, h, k.data(), taps, y0, y1, out.Data.data());
    });
    return out;
  }
#endif
  // Row batches go to the workers; each batch and each strip of columns keeps the ring of
  // horizontal rows its vertical pass reads (2r+1 rows: every row one output row needs lies
  // within y-r..y+r) in cache. Each column's sums are the same whatever the range or strip.
  constexpr int64_t kStrip = QUEV_BLUR_STRIP;
  const int64_t ring = std::min(taps, h);
  const int64_t sw_max = std::min(w, kStrip);
  // Batches of rows are claimed as workers come free, so a held-up worker delays only its own;
  // each batch first fills its ring (2r rows), so batches stay several rings long.
  const int64_t batch = std::max<int64_t>(8 * taps, (h + 4 * workers - 1) / (4 * workers));
  common::ParallelBatches(h, batch, [&](int64_t y0, int64_t y1) {
    std::vector<double> hbuf(static_cast<size_t>(ring * sw_max));
    std::vector<double> padded(static_cast<size_t>(sw_max + 2 * r));
    std::vector<const double*> rows(static_cast<size_t>(taps));
    for (int64_t c0 = 0; c0 < w; c0 += kStrip) {
      const int64_t sw = std::min(kStrip, w - c0);
      auto row_slot = [&](int64_t src_row) { return hbuf.data() + (src_row % ring) * sw; };
      auto horizontal = [&](int64_t y) {
        const uint8_t* src = img.Data.data() + y * w;
        // Columns c0-r .. c0+sw+r-1, the edge pixel repeated outside the image.
        const int64_t lo = c0 - r, hi = c0 + sw + r;
        const int64_t in0 = std::max<int64_t>(lo, 0), in1 = std::min<int64_t>(hi, w);
        double* p = padded.data();  // p[c - lo] holds column c
        for (int64_t c = lo; c < in0; ++c) p[c - lo] = src[0];
        std::copy(src + in0, src + in1, p + (in0 - lo));
        for (int64_t c = in1; c < hi; ++c) p[c - lo] = src[w - 1];
        HorizontalScalar(padded.data(), 0, sw, k.data(), taps, row_slot(y));
      };
      // Rows first..done-1 have their horizontal pass in this strip.
      const int64_t first = std::max<int64_t>(0, y0 - r);
      int64_t done = first;
      for (int64_t y = y0; y < y1; ++y) {
        const int64_t need = std::min(y + r, h - 1);
        while (done <= need) horizontal(done++);
        for (int64_t i = 0; i < taps; ++i) {
          const int64_t sy = std::clamp<int64_t>(y + i - r, 0, h - 1);
          rows[static_cast<size_t>(i)] = row_slot(sy);
        }
        VerticalScalar(rows.data(), 0, sw, k.data(), taps, out.Data.data() + y * w + c0);
      }
    }
  });
  return out;
}

}  // namespace quev::core
