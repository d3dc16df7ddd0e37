// Resampling through a fit, grey comparison and the realignment check.
#include "core/realign.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/parallel.hpp"
#include "core/align.hpp"

namespace quev::core {
namespace {

struct Box {
  double l, t, r, b;
};

}  // namespace

Realigned RealignInput(const GrayImage& input, const std::vector<Rect>& excluded, const Similarity& fit) {
  Realigned out;
  const int64_t W = input.Width, H = input.Height;
  if (W <= 0 || H <= 0) return out;
  out.Image = GrayImage(W, H);
  out.Valid.assign(static_cast<size_t>(W * H), 0);

  std::vector<Box> boxes;
  for (const Rect& e : excluded) {
    boxes.push_back({std::floor(e.X) - 1, std::floor(e.Y) - 1, std::ceil(e.X + e.W) + 1, std::ceil(e.Y + e.H) + 1});
  }
  const double th = Radians(fit.ThetaDeg), c = std::cos(th), sn = std::sin(th), s = fit.Scale;
  const double maxX = static_cast<double>(W - 1), maxY = static_cast<double>(H - 1);
  const uint8_t* src = input.Data.data();

  common::ParallelRows(H, [&](int64_t r0, int64_t r1) {
    for (int64_t row = r0; row < r1; ++row) {
      uint8_t* dst = out.Image.Data.data() + row * W;
      uint8_t* valid = out.Valid.data() + row * W;
      const double fr = static_cast<double>(row);
      const double rs = fr * sn, rc = fr * c;
      for (int64_t col = 0; col < W; ++col) {
        const double fc = static_cast<double>(col);
        const double sx = s * (fc * c - rs) + fit.Tx;
        const double sy = s * (fc * sn + rc) + fit.Ty;
        // Also false for a position that is not a number.
        if (!(sx >= 0 && sy >= 0 && sx <= maxX && sy <= maxY)) continue;
        bool skip = false;
        for (const Box& b : boxes) {
          if (sx >= b.l && sx < b.r && sy >= b.t && sy < b.b) {
            skip = true;
            break;
          }
        }
        if (skip) continue;
        // The arithmetic of SampleBilinear, inlined.
        const auto x0 = static_cast<int64_t>(sx), y0 = static_cast<int64_t>(sy);
        const int64_t x1 = std::min(x0 + 1, W - 1), y1 = std::min(y0 + 1, H - 1);
        const double fx = sx - static_cast<double>(x0), fy = sy - static_cast<double>(y0);
        const uint8_t* p0 = src + y0 * W;
        const uint8_t* p1 = src + y1 * W;
        const double a = p0[x0], b = p0[x1], d = p1[x0], e = p1[x1];
        const double top = a + (b - a) * fx;
        const double bottom = d + (e - d) * fx;
        dst[col] = ClampByte(top + (bottom - top) * fy);
        valid[col] = 1;
      }
    }
  });
  return out;
}

MeanDiff MeanAbsDiff(const GrayImage& a, const GrayImage& b, const std::vector<uint8_t>* mask) {
  size_t n = std::min(a.Data.size(), b.Data.size());
  if (mask) n = std::min(n, mask->size());
  int64_t count = 0;
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    if (mask && !(*mask)[i]) continue;
    ++count;
    sum += static_cast<uint64_t>(std::abs(static_cast<int>(a.Data[i]) - static_cast<int>(b.Data[i])));
  }
  if (count == 0) return {0, std::numeric_limits<double>::quiet_NaN()};
  return {count, static_cast<double>(sum) / static_cast<double>(count)};
}

ShiftCheck CheckRealigned(const GrayImage& tpl, const Realigned& re, int64_t factor) {
  ShiftCheck out;
  const int64_t W = tpl.Width, H = tpl.Height;
  const int64_t b = std::min(H / 14, W / 20);
  if (b < kCheckMinWindow || static_cast<int64_t>(re.Valid.size()) < W * H) return out;

  // Validity is read per pixel of the realigned image.
  const int64_t rw = re.Image.Width, rh = re.Image.Height;
  auto allValid = [&](int64_t x, int64_t y) {
    if (x + b > rw || y + b > rh || static_cast<int64_t>(re.Valid.size()) < rw * rh) return false;
    for (int64_t yy = y; yy < y + b; ++yy) {
      const uint8_t* v = re.Valid.data() + yy * rw + x;
      if (std::find(v, v + b, 0) != v + b) return false;
    }
    return true;
  };
  std::vector<AlignRoi> windows;
  for (int64_t i = 0; i < 4; ++i) {
    const int64_t y = b + (H - 3 * b) * i / 3;
    for (int64_t k = 0; k < 5; ++k) {
      const int64_t x = b + (W - 3 * b) * k / 4;
      if (allValid(x, y)) {
        windows.push_back({"check", static_cast<double>(x), static_cast<double>(y), static_cast<double>(b),
                           static_cast<double>(b)});
      }
    }
  }
  out.Total = static_cast<int64_t>(windows.size());
  out.Win = b;
  if (windows.empty()) return out;

  AlignConfig cfg = DefaultAlignConfig;
  cfg.SearchRadius = 48;
  cfg.PyramidFactor = std::clamp<int64_t>(factor, 2, 4);
  cfg.MinNcc = 0.5;
  cfg.MinOverlap = 1;
  const AlignReport rep = AlignWithRois(tpl, re.Image, windows, cfg, Similarity{});
  double sq = 0;
  for (const RoiMatch& m : rep.Matches) {
    if (!m.Located || !m.Found || m.Uniqueness < kCheckMinUniqueness) continue;
    const double d = std::hypot(m.Found->X - m.Template.X, m.Found->Y - m.Template.Y);
    ++out.Windows;
    sq += d * d;
    if (d > out.MaxPx) {
      out.MaxPx = d;
      out.Worst = m.Template;
    }
  }
  if (out.Windows > 0) out.RmsPx = std::sqrt(sq / static_cast<double>(out.Windows));
  return out;
}

}  // namespace quev::core
