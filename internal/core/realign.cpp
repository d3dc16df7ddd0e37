// Resampling through a fit, grey comparison and the realignment check.
#include "core/realign.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/cpu.hpp"
#include "common/parallel.hpp"
#include "core/align.hpp"
#include "core/bilinear.hpp"
#include "core/realign_rows.hpp"
#include "core/realign_span.hpp"

namespace quev::core {
namespace {

struct Box {
  double l, t, r, b;
};

constexpr int64_t kRowBatch = 16;

}  // namespace

Realigned RealignInput(const GrayImage& input, const std::vector<Rect>& excluded, const Similarity& fit) {
  return detail::RealignInput(input, excluded, fit, nullptr);
}

Realigned detail::RealignInput(const GrayImage& input, const std::vector<Rect>& excluded, const Similarity& fit,
                               const std::function<void(int64_t, uint8_t*, uint8_t*)>& rowDone) {
  Realigned out;
  const int64_t W = input.Width, H = input.Height;
  if (W <= 0 || H <= 0 || input.Data.size() != static_cast<size_t>(W * H)) return out;
  // Every pixel of the image and every validity entry are written below, on the workers.
  out.Image = GrayImage(W, H, common::kNoFill);
  out.Valid = common::Bytes(static_cast<size_t>(W * H), common::kNoFill);

  std::vector<Box> boxes;
  for (const Rect& e : excluded) {
    boxes.push_back({std::floor(e.X) - 1, std::floor(e.Y) - 1, std::ceil(e.X + e.W) + 1, std::ceil(e.Y + e.H) + 1});
  }
  const double th = Radians(fit.ThetaDeg), c = std::cos(th), sn = std::sin(th), s = fit.Scale;
  const double maxX = static_cast<double>(W - 1), maxY = static_cast<double>(H - 1);
  const uint8_t* src = input.Data.data();

  // Source positions are linear in the column. Per row, the columns whose positions lie safely
  // inside (x0 + 1 and y0 + 1 in the image) skip the per-pixel checks; the rest take them.
  constexpr double kMargin = 1e-6;
  auto position = [&](double fc, double rs, double rc) {
    return Point{s * (fc * c - rs) + fit.Tx, s * (fc * sn + rc) + fit.Ty};
  };
  auto safe = [&](Point p) { return p.X >= kMargin && p.X <= maxX - kMargin && p.Y >= kMargin && p.Y <= maxY - kMargin; };
  // Columns where a + b col lies in [lo, hi], shrunk by one on each side for rounding.
  auto span = [&](double a, double b, double lo, double hi, double& c0, double& c1) {
    if (b == 0) {
      if (!(a >= lo && a <= hi)) c1 = c0 - 1;
      return;
    }
    double u = (lo - a) / b, v = (hi - a) / b;
    if (u > v) std::swap(u, v);
    c0 = std::max(c0, std::ceil(u) + 1);
    c1 = std::min(c1, std::floor(v) - 1);
  };
  // The gathers index with 32-bit offsets.
  const bool vectorOk = common::UseAvx2() && W * H < (int64_t{1} << 31) - 4 * W;
  // Rows in small batches claimed as workers come free: a held-up worker delays only its own.
  common::ParallelBatches(H, kRowBatch, [&](int64_t r0, int64_t r1) {
    for (int64_t row = r0; row < r1; ++row) {
      uint8_t* dst = out.Image.Data.data() + row * W;
      uint8_t* valid = out.Valid.data() + row * W;
      const double fr = static_cast<double>(row);
      const double rs = fr * sn, rc = fr * c;
      int64_t ca = 0, cb = 0;  // fast columns ca..cb-1
      int64_t va = 0, vb = 0;  // of those, the ones the four-byte gathers may read
      if (boxes.empty() && std::isfinite(s * c) && std::isfinite(s * sn)) {
        double c0 = 0, c1 = static_cast<double>(W - 1);
        span(fit.Tx - s * rs, s * c, kMargin, maxX - kMargin, c0, c1);
        span(fit.Ty + s * rc, s * sn, kMargin, maxY - kMargin, c0, c1);
        if (c0 <= c1 && safe(position(c0, rs, rc)) && safe(position(c1, rs, rc))) {
          ca = static_cast<int64_t>(c0);
          cb = static_cast<int64_t>(c1) + 1;
          double v0 = c0, v1 = c1;
          span(fit.Tx - s * rs, s * c, kMargin, maxX - 3 - kMargin, v0, v1);
          auto gatherSafe = [&](double col) { return position(col, rs, rc).X <= maxX - 3 - kMargin; };
          if (vectorOk && v0 <= v1 && gatherSafe(v0) && gatherSafe(v1)) {
            va = static_cast<int64_t>(v0);
            vb = static_cast<int64_t>(v1) + 1;
          }
        }
      }
      auto slow = [&](int64_t from, int64_t to) {
        for (int64_t col = from; col < to; ++col) {
          const Point p = position(static_cast<double>(col), rs, rc);
          const double sx = p.X, sy = p.Y;
          dst[col] = 0;
          valid[col] = 0;
          // Also false for a position that is not a number.
          if (!(sx >= 0 && sy >= 0 && sx <= maxX && sy <= maxY)) continue;
          bool skip = false;
          for (const Box& bx : boxes) {
            if (sx >= bx.l && sx < bx.r && sy >= bx.t && sy < bx.b) {
              skip = true;
              break;
            }
          }
          if (skip) continue;
          dst[col] = ClampByte(detail::BilinearInside(src, W, H, sx, sy));
          valid[col] = 1;
        }
      };
      slow(0, ca);
      auto fast = [&](int64_t from, int64_t to) {
      // The bilinear value is a blend of bytes, so adding 0.5 and truncating is the rounding rule.
      for (int64_t col = from; col < to; ++col) {
        const double fc = static_cast<double>(col);
        const double sx = s * (fc * c - rs) + fit.Tx;
        const double sy = s * (fc * sn + rc) + fit.Ty;
        const auto x0 = static_cast<int64_t>(sx), y0 = static_cast<int64_t>(sy);
        const double fx = sx - static_cast<double>(x0), fy = sy - static_cast<double>(y0);
        const uint8_t* p0 = src + y0 * W + x0;
        dst[col] = detail::RoundUnit(detail::Bilinear(p0[0], p0[1], p0[W], p0[W + 1], fx, fy));
      }
      };
      if (vb > va) {
        fast(ca, va);
        const int64_t done = detail::RealignSpanAvx2(src, W, W * H, s, c, sn, rs, rc, fit.Tx, fit.Ty, va, vb, dst);
        fast(done, cb);
      } else {
        fast(ca, cb);
      }
      std::fill(valid + ca, valid + cb, 1);
      slow(cb, W);
      if (rowDone) rowDone(row, dst, valid);
    }
  });
  return out;
}

MeanDiff MeanAbsDiff(const GrayImage& a, const GrayImage& b, const common::Bytes* mask) {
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
