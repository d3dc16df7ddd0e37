// Gaussian blur: real-valued separable passes, bit-exact to the tap order -r..r.
#include "core/blur.hpp"

#include <algorithm>
#include <cmath>

namespace quev::core {

std::vector<double> gaussianKernel(double sigma) {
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

// Each output column accumulates its taps in order, so vectorising across columns keeps
// every sum exactly as the scalar loop would compute it.
__attribute__((target_clones("avx2", "default")))
void HorizontalRow(const double* padded, int64_t width, const double* k, int64_t taps, double* out) {
  for (int64_t x = 0; x < width; ++x) out[x] = padded[x] * k[0];
  for (int64_t i = 1; i < taps; ++i) {
    const double* src = padded + i;
    double ki = k[i];
    for (int64_t x = 0; x < width; ++x) out[x] += src[x] * ki;
  }
}

__attribute__((target_clones("avx2", "default")))
void VerticalRow(const double* const* rows, int64_t width, const double* k, int64_t taps, double* acc,
                 uint8_t* out) {
  const double* r0 = rows[0];
  double k0 = k[0];
  for (int64_t x = 0; x < width; ++x) acc[x] = r0[x] * k0;
  for (int64_t i = 1; i < taps; ++i) {
    const double* src = rows[i];
    double ki = k[i];
    for (int64_t x = 0; x < width; ++x) acc[x] += src[x] * ki;
  }
  for (int64_t x = 0; x < width; ++x) {
    // Sums of non-negative taps stay in 0..255 and are finite.
    double v = std::floor(acc[x] + 0.5);
    out[x] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

}  // namespace

GrayImage GaussianBlur(const GrayImage& img, double sigma) {
  if (!(sigma > 0) || img.Empty()) return img.Clone();
  std::vector<double> k = gaussianKernel(sigma);
  const auto taps = static_cast<int64_t>(k.size());
  const int64_t r = taps / 2;
  const int64_t w = img.Width, h = img.Height;
  GrayImage out(w, h);

  // Horizontal rows are kept in a ring of 2r+1 rows: every row the vertical pass needs for
  // one output row lies within y-r..y+r.
  const int64_t ring = std::min(taps, h);
  std::vector<double> hbuf(static_cast<size_t>(ring * w));
  std::vector<double> padded(static_cast<size_t>(w + 2 * r));
  auto row_slot = [&](int64_t src_row) { return hbuf.data() + (src_row % ring) * w; };
  auto horizontal = [&](int64_t y) {
    const uint8_t* src = img.Data.data() + y * w;
    for (int64_t i = 0; i < r; ++i) padded[static_cast<size_t>(i)] = src[0];
    for (int64_t x = 0; x < w; ++x) padded[static_cast<size_t>(r + x)] = src[x];
    for (int64_t i = 0; i < r; ++i) padded[static_cast<size_t>(r + w + i)] = src[w - 1];
    HorizontalRow(padded.data(), w, k.data(), taps, row_slot(y));
  };

  std::vector<const double*> rows(static_cast<size_t>(taps));
  std::vector<double> acc(static_cast<size_t>(w));
  int64_t done = 0;  // rows 0..done-1 have their horizontal pass
  for (int64_t y = 0; y < h; ++y) {
    int64_t need = std::min(y + r, h - 1);
    while (done <= need) horizontal(done++);
    for (int64_t i = 0; i < taps; ++i) {
      int64_t sy = std::clamp<int64_t>(y + i - r, 0, h - 1);
      rows[static_cast<size_t>(i)] = row_slot(sy);
    }
    VerticalRow(rows.data(), w, k.data(), taps, acc.data(), out.Data.data() + y * w);
  }
  return out;
}

}  // namespace quev::core
