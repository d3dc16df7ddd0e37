// NCC of lists and windows. The grid scorer works on exact integer sums: every grey value is a
// whole number, so n*Sab, n*Saa and n*Sbb are integers and the score has one rounding only.
#include "core/ncc.hpp"
#include "core/ncc_grid.hpp"

#include <algorithm>
#include <cmath>

#include "common/cpu.hpp"
#include "core/ncc_cross.hpp"
#include "core/roi.hpp"

namespace quev::core {

double Ncc(const std::vector<float>& a, const std::vector<float>& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double sa = 0, sb = 0;
  for (size_t i = 0; i < n; ++i) {
    sa += a[i];
    sb += b[i];
  }
  const double ma = sa / static_cast<double>(n), mb = sb / static_cast<double>(n);
  double saa = 0, sbb = 0, sab = 0;
  for (size_t i = 0; i < n; ++i) {
    const double da = a[i] - ma, db = b[i] - mb;
    saa += da * da;
    sbb += db * db;
    sab += da * db;
  }
  if (saa <= 0 || sbb <= 0) return 0;
  return sab / std::sqrt(saa * sbb);
}

double patchStd(const GrayImage& img, double x, double y, double w, double h) {
  if (std::isnan(x) || std::isnan(y) || std::isnan(x + w) || std::isnan(y + h)) return 0;
  const double fx0 = std::floor(std::max(x, 0.0)), fy0 = std::floor(std::max(y, 0.0));
  const double fx1 = std::min(static_cast<double>(img.Width), std::ceil(x + w));
  const double fy1 = std::min(static_cast<double>(img.Height), std::ceil(y + h));
  if (!(fx1 - fx0 > 0 && fy1 - fy0 > 0)) return 0;
  const auto x0 = static_cast<int64_t>(fx0), y0 = static_cast<int64_t>(fy0);
  const auto x1 = static_cast<int64_t>(fx1), y1 = static_cast<int64_t>(fy1);
  uint64_t s = 0, ss = 0;
  for (int64_t yy = y0; yy < y1; ++yy) {
    const uint8_t* row = img.Data.data() + yy * img.Width;
    for (int64_t xx = x0; xx < x1; ++xx) {
      s += row[xx];
      ss += static_cast<uint64_t>(row[xx]) * row[xx];
    }
  }
  const double n = static_cast<double>((x1 - x0) * (y1 - y0));
  const double mean = static_cast<double>(s) / n;
  const double var = static_cast<double>(ss) / n - mean * mean;
  return var < 0 ? 0 : std::sqrt(var);
}

std::optional<std::vector<float>> extractPatch(const GrayImage& img, int64_t x, int64_t y, int64_t w,
                                               int64_t h) {
  if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > img.Width || y + h > img.Height) return std::nullopt;
  std::vector<float> out(static_cast<size_t>(w * h));
  for (int64_t r = 0; r < h; ++r) {
    const uint8_t* src = img.Data.data() + (y + r) * img.Width + x;
    float* dst = out.data() + r * w;
    for (int64_t c = 0; c < w; ++c) dst[c] = src[c];
  }
  return out;
}

WindowOverlap windowOverlap(const GrayImage& img, int64_t x, int64_t y, int64_t w, int64_t h) {
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min(img.Width, x + w), y1 = std::min(img.Height, y + h);
  if (x0 < x1 && y0 < y1 && w > 0 && h > 0) {
    return {x0, y0, x1, y1, static_cast<double>((x1 - x0) * (y1 - y0)) / static_cast<double>(w * h)};
  }
  return {x0, y0, x0, y0, 0};
}

namespace {

bool PartialAllowed(double share, double minOverlap) {
  return minOverlap > 0 && minOverlap < 1 && share >= minOverlap && share != 0;
}

}  // namespace

double nccAt(const GrayImage& img, const std::vector<float>& tpl, int64_t tw, int64_t th, int64_t x,
             int64_t y, double minOverlap) {
  if (tw <= 0 || th <= 0 || static_cast<int64_t>(tpl.size()) < tw * th) return kNoScore;
  const WindowOverlap o = windowOverlap(img, x, y, tw, th);
  if (o.Share >= 1) {
    auto win = extractPatch(img, x, y, tw, th);
    return win ? Ncc(tpl, *win) : kNoScore;
  }
  if (!PartialAllowed(o.Share, minOverlap)) return kNoScore;
  std::vector<float> a, b;
  a.reserve(static_cast<size_t>((o.X1 - o.X0) * (o.Y1 - o.Y0)));
  b.reserve(a.capacity());
  for (int64_t r = o.Y0; r < o.Y1; ++r) {
    for (int64_t c = o.X0; c < o.X1; ++c) {
      a.push_back(tpl[static_cast<size_t>((r - y) * tw + (c - x))]);
      b.push_back(img.Data[static_cast<size_t>(r * img.Width + c)]);
    }
  }
  return Ncc(a, b);
}

NccTemplate::NccTemplate(const GrayImage& img, int64_t x, int64_t y, int64_t w, int64_t h)
    : w_(w), h_(h), pix_(static_cast<size_t>(w * h)), sum_(static_cast<size_t>((w + 1) * (h + 1))),
      sq_(sum_.size()) {
  for (int64_t r = 0; r < h; ++r) {
    const uint8_t* src = img.Data.data() + (y + r) * img.Width + x;
    std::copy(src, src + w, pix_.begin() + r * w);
    int64_t s = 0, ss = 0;
    for (int64_t c = 0; c < w; ++c) {
      s += src[c];
      ss += static_cast<int64_t>(src[c]) * src[c];
      const size_t at = static_cast<size_t>((r + 1) * (w + 1) + c + 1);
      sum_[at] = sum_[at - static_cast<size_t>(w + 1)] + s;
      sq_[at] = sq_[at - static_cast<size_t>(w + 1)] + ss;
    }
  }
}

void NccTemplate::Sums(int64_t c0, int64_t r0, int64_t c1, int64_t r1, int64_t& s, int64_t& ss) const {
  const int64_t st = w_ + 1;
  auto at = [&](const std::vector<int64_t>& t, int64_t c, int64_t r) { return t[static_cast<size_t>(r * st + c)]; };
  s = at(sum_, c1, r1) - at(sum_, c0, r1) - at(sum_, c1, r0) + at(sum_, c0, r0);
  ss = at(sq_, c1, r1) - at(sq_, c0, r1) - at(sq_, c1, r0) + at(sq_, c0, r0);
}

namespace {

// Dot product of two byte runs. Chunks keep the 32-bit partial sums exact.
int64_t Dot(const uint8_t* a, const uint8_t* b, int64_t n) {
  constexpr int64_t kChunk = 32768;  // 32768 * 255 * 255 < 2^31
  int64_t total = 0;
  for (int64_t k0 = 0; k0 < n; k0 += kChunk) {
    const int64_t k1 = std::min(n, k0 + kChunk);
    int32_t acc = 0;
    for (int64_t k = k0; k < k1; ++k) acc += static_cast<int32_t>(a[k]) * static_cast<int32_t>(b[k]);
    total += acc;
  }
  return total;
}

double NccFromSums(int64_t n, int64_t sa, int64_t saa, int64_t sb, int64_t sbb, int64_t sab) {
  using i128 = __int128;
  const i128 da = static_cast<i128>(n) * saa - static_cast<i128>(sa) * sa;
  const i128 db = static_cast<i128>(n) * sbb - static_cast<i128>(sb) * sb;
  if (da <= 0 || db <= 0) return 0;
  const i128 num = static_cast<i128>(n) * sab - static_cast<i128>(sa) * sb;
  const double r = static_cast<double>(num) / std::sqrt(static_cast<double>(da) * static_cast<double>(db));
  return std::clamp(r, -1.0, 1.0);
}

}  // namespace

namespace {

template <class T>
void scoreGrid(const GrayImage& img, const NccTemplate& tpl, int64_t x0, int64_t y0, int64_t cols,
               int64_t rows, double minOverlap, T* out) {
  const int64_t tw = tpl.Width(), th = tpl.Height();
  if (cols <= 0 || rows <= 0) return;
  std::fill(out, out + cols * rows, static_cast<T>(kNoScore));
  if (tw <= 0 || th <= 0) return;
  // Image columns any window of the grid can touch.
  const int64_t rx0 = std::max<int64_t>(0, x0), rx1 = std::min(img.Width, x0 + cols - 1 + tw);
  if (rx0 >= rx1) return;
  const int64_t rw = rx1 - rx0;
  // Column sums over the rows the current grid row covers, and their prefix sums.
  std::vector<int64_t> colS(static_cast<size_t>(rw), 0), colQ(colS.size(), 0);
  std::vector<int64_t> preS(static_cast<size_t>(rw + 1), 0), preQ(preS.size(), 0);
  int64_t have0 = 0, have1 = 0;  // image rows currently in the column sums
  auto addRow = [&](int64_t r, int64_t sign) {
    const uint8_t* src = img.Data.data() + r * img.Width + rx0;
    for (int64_t c = 0; c < rw; ++c) {
      colS[c] += sign * src[c];
      colQ[c] += sign * static_cast<int64_t>(src[c]) * src[c];
    }
  };
  const double area = static_cast<double>(tw * th);
  // Windows wholly inside: cross products of the whole block in one pass.
  const int64_t ia = std::clamp<int64_t>(-y0, 0, rows), ib = std::clamp<int64_t>(img.Height - th - y0 + 1, ia, rows);
  const int64_t ja = std::clamp<int64_t>(-x0, 0, cols), jb = std::clamp<int64_t>(img.Width - tw - x0 + 1, ja, cols);
  std::vector<int64_t> full(static_cast<size_t>((ib - ia) * (jb - ja)));
  if (!full.empty()) {
    detail::Block16 b;
    b.tw = tw;
    b.th = th;
    b.tstride = (tw + 15) / 16 * 16;
    b.cols = jb - ja;
    b.rows = ib - ia;
    // The kernel reads up to three windows past the last one, a whole padded template row wide.
    b.istride = b.cols + 3 + b.tstride;
    b.tpl.assign(static_cast<size_t>(b.tstride * th), 0);
    for (int64_t r = 0; r < th; ++r) std::copy(tpl.Row(r), tpl.Row(r) + tw, b.tpl.begin() + r * b.tstride);
    const int64_t imgRows = b.rows - 1 + th, imgCols = b.cols - 1 + tw;
    b.img.assign(static_cast<size_t>(b.istride * imgRows), 0);
    for (int64_t r = 0; r < imgRows; ++r) {
      const uint8_t* src = img.Data.data() + (y0 + ia + r) * img.Width + x0 + ja;
      std::copy(src, src + imgCols, b.img.begin() + r * b.istride);
    }
    // A row wider than one flush allows (over 262144 pixels) stays on the plain loop.
    if (common::UseAvx2() && b.tstride / 16 <= detail::kFlushMadds) {
      detail::CrossAvx2(b, full.data());
    } else {
      detail::CrossScalar(b, full.data());
    }
  }
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t y = y0 + i;
    const int64_t oy0 = std::max<int64_t>(y, 0), oy1 = std::min(img.Height, y + th);
    if (oy0 >= oy1) continue;
    if (have0 >= have1 || oy0 >= have1 || oy1 <= have0) {
      std::fill(colS.begin(), colS.end(), 0);
      std::fill(colQ.begin(), colQ.end(), 0);
      for (int64_t r = oy0; r < oy1; ++r) addRow(r, 1);
    } else {
      for (int64_t r = have0; r < oy0; ++r) addRow(r, -1);
      for (int64_t r = have1; r < oy1; ++r) addRow(r, 1);
      for (int64_t r = oy1; r < have1; ++r) addRow(r, -1);
      for (int64_t r = oy0; r < have0; ++r) addRow(r, 1);
    }
    have0 = oy0;
    have1 = oy1;
    for (int64_t c = 0; c < rw; ++c) {
      preS[c + 1] = preS[c] + colS[c];
      preQ[c + 1] = preQ[c] + colQ[c];
    }
    for (int64_t j = 0; j < cols; ++j) {
      const int64_t x = x0 + j;
      const int64_t ox0 = std::max<int64_t>(x, 0), ox1 = std::min(img.Width, x + tw);
      if (ox0 >= ox1) continue;
      const int64_t n = (ox1 - ox0) * (oy1 - oy0);
      const double share = static_cast<double>(n) / area;
      if (share < 1 && !PartialAllowed(share, minOverlap)) continue;
      int64_t sa, saa;
      tpl.Sums(ox0 - x, oy0 - y, ox1 - x, oy1 - y, sa, saa);
      const int64_t sb = preS[ox1 - rx0] - preS[ox0 - rx0];
      const int64_t sbb = preQ[ox1 - rx0] - preQ[ox0 - rx0];
      int64_t sab = 0;
      if (i >= ia && i < ib && j >= ja && j < jb) {
        sab = full[static_cast<size_t>((i - ia) * (jb - ja) + (j - ja))];
      } else {
        for (int64_t r = oy0; r < oy1; ++r) {
          sab += Dot(tpl.Row(r - y) + (ox0 - x), img.Data.data() + r * img.Width + ox0, ox1 - ox0);
        }
      }
      out[i * cols + j] = static_cast<T>(NccFromSums(n, sa, saa, sb, sbb, sab));
    }
  }
}

}  // namespace

void ScoreGrid(const GrayImage& img, const NccTemplate& tpl, int64_t x0, int64_t y0, int64_t cols,
               int64_t rows, double minOverlap, double* out) {
  scoreGrid(img, tpl, x0, y0, cols, rows, minOverlap, out);
}

void ScoreGrid(const GrayImage& img, const NccTemplate& tpl, int64_t x0, int64_t y0, int64_t cols,
               int64_t rows, double minOverlap, float* out) {
  scoreGrid(img, tpl, x0, y0, cols, rows, minOverlap, out);
}

}  // namespace quev::core
