// Box matching: coarse grid, second peak, refinement and sub-pixel step.
#include "core/match.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ncc.hpp"
#include "core/ncc_grid.hpp"

namespace quev::core {
namespace {

// Coordinates beyond this cannot belong to an image; they are refused before any integer cast.
constexpr double kMaxCoord = 1e9;

bool Usable(double v) { return std::isfinite(v) && std::abs(v) <= kMaxCoord; }

// Width, height and pixel list agree, so no index can leave the list.
bool Whole(const GrayImage& img) {
  return img.Width >= 0 && img.Height >= 0 && img.Data.size() == static_cast<size_t>(img.Width * img.Height);
}

int64_t Rnd(double v) { return static_cast<int64_t>(std::round(v)); }

}  // namespace

RoiMatch matchRoiPyramid(const GrayImage& tplFull, const GrayImage& imgFull, const GrayImage& tplSmall,
                         const GrayImage& imgSmall, int64_t factor, const AlignRoi& roi,
                         const Similarity& guess, const AlignConfig& cfg) {
  const int64_t f = std::max<int64_t>(1, factor);
  RoiMatch m;
  m.Name = roi.Name;
  m.Template = Point{roi.X + roi.W / 2, roi.Y + roi.H / 2};
  m.Expected = ApplySimilarity(guess, m.Template.X, m.Template.Y);

  if (!Whole(tplFull) || !Whole(imgFull) || !Whole(tplSmall) || !Whole(imgSmall) || !Usable(roi.X) ||
      !Usable(roi.Y) || !Usable(roi.W) || !Usable(roi.H)) {
    m.Reason = kReasonOutOfRange;
    return m;
  }
  const int64_t pw = std::max<int64_t>(1, Rnd(roi.W)), ph = std::max<int64_t>(1, Rnd(roi.H));
  const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(roi.X)));
  const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(roi.Y)));
  if (x0 + pw > tplFull.Width || y0 + ph > tplFull.Height) {
    m.Reason = kReasonOutOfRange;
    return m;
  }
  if (patchStd(tplFull, roi.X, roi.Y, roi.W, roi.H) < 2) {
    m.Reason = kReasonFlat;
    return m;
  }
  const int64_t sw = std::max<int64_t>(1, pw / f), sh = std::max<int64_t>(1, ph / f);
  const int64_t sx = x0 / f, sy = y0 / f;
  if (sx + sw > tplSmall.Width || sy + sh > tplSmall.Height) {
    m.Reason = kReasonOutOfRange;
    return m;
  }

  // A radius that is not a number, negative or beyond the limit leaves no cell to score.
  const double rr = std::ceil(cfg.SearchRadius / static_cast<double>(f));
  const double ex = (m.Expected.X - static_cast<double>(pw) / 2) / static_cast<double>(f);
  const double ey = (m.Expected.Y - static_cast<double>(ph) / 2) / static_cast<double>(f);
  if (!(rr >= 0 && cfg.SearchRadius <= kMaxSearchRadius) || !Usable(ex) || !Usable(ey)) {
    m.Reason = kReasonOutOfRange;
    return m;
  }
  const int64_t R = static_cast<int64_t>(rr);
  const int64_t cx = Rnd(ex), cy = Rnd(ey);
  const int64_t side = 2 * R + 1;
  const int64_t gx = cx - R, gy = cy - R;
  // A grid that lies wholly off the input has no score anywhere.
  if (gx >= imgSmall.Width || gy >= imgSmall.Height || gx + side - 1 + sw <= 0 || gy + side - 1 + sh <= 0) {
    m.Reason = kReasonOutOfRange;
    return m;
  }

  auto surface = std::make_shared<NccSurface>();
  surface->Values.resize(static_cast<size_t>(side * side));
  {
    NccTemplate small(tplSmall, sx, sy, sw, sh);
    ScoreGrid(imgSmall, small, gx, gy, side, side, cfg.MinOverlap, surface->Values.data());
  }
  const std::vector<float>& grid = surface->Values;
  float best = kNoScore;
  int64_t bi = -1, bj = -1;
  for (int64_t i = 0; i < side; ++i) {
    for (int64_t j = 0; j < side; ++j) {
      const float v = grid[static_cast<size_t>(i * side + j)];
      if (v > best) {
        best = v;
        bi = i;
        bj = j;
      }
    }
  }
  if (bi < 0) {
    m.Reason = kReasonOutOfRange;
    return m;
  }
  surface->Width = side;
  surface->Height = side;
  surface->OriginX = static_cast<double>(gx * f);
  surface->OriginY = static_cast<double>(gy * f);
  surface->Step = f;

  // Second peak: the best cell farther than E cells (Chebyshev) from the peak.
  const int64_t E = std::max<int64_t>(2, static_cast<int64_t>(std::floor(std::min(roi.W, roi.H) / (2.0 * static_cast<double>(f)))));
  float second = -std::numeric_limits<float>::infinity();
  for (int64_t i = 0; i < side; ++i) {
    const bool rowFar = std::abs(i - bi) > E;
    const float* row = grid.data() + i * side;
    if (rowFar) {
      for (int64_t j = 0; j < side; ++j) second = std::max(second, row[j]);
    } else {
      for (int64_t j = 0; j < std::min(side, bj - E); ++j) second = std::max(second, row[j]);
      for (int64_t j = std::max<int64_t>(0, bj + E + 1); j < side; ++j) second = std::max(second, row[j]);
    }
  }
  m.SecondNcc = second < -1 ? 0 : second;
  m.Surface = std::move(surface);

  // Refinement at full resolution around the coarse peak.
  const int64_t X0 = (gx + bj) * f, Y0 = (gy + bi) * f;
  const int64_t half = f + 1, rs = 2 * half + 1;
  std::vector<double> ref(static_cast<size_t>(rs * rs));
  {
    NccTemplate full(tplFull, x0, y0, pw, ph);
    ScoreGrid(imgFull, full, X0 - half, Y0 - half, rs, rs, cfg.MinOverlap, ref.data());
  }
  double bestRef = kNoScore;
  int64_t ri = half, rj = half;  // starts at (X0, Y0)
  for (int64_t i = 0; i < rs; ++i) {
    for (int64_t j = 0; j < rs; ++j) {
      const double v = ref[static_cast<size_t>(i * rs + j)];
      if (v > bestRef) {
        bestRef = v;
        ri = i;
        rj = j;
      }
    }
  }
  auto at = [&](int64_t i, int64_t j) { return ref[static_cast<size_t>(i * rs + j)]; };
  auto subPixel = [](double l, double c, double r) {
    if (!(l > kNoScore && c > kNoScore && r > kNoScore)) return 0.0;
    const double d = l - 2 * c + r;
    if (d == 0) return 0.0;
    const double off = 0.5 * (l - r) / d;
    return off > -1 && off < 1 ? off : 0.0;
  };
  double ox = 0, oy = 0;
  if (rj > 0 && rj < rs - 1) ox = subPixel(at(ri, rj - 1), at(ri, rj), at(ri, rj + 1));
  if (ri > 0 && ri < rs - 1) oy = subPixel(at(ri - 1, rj), at(ri, rj), at(ri + 1, rj));
  const int64_t bx = X0 - half + rj, by = Y0 - half + ri;
  m.Found = Point{static_cast<double>(bx) + ox + static_cast<double>(pw) / 2,
                  static_cast<double>(by) + oy + static_cast<double>(ph) / 2};
  m.Overlap = windowOverlap(imgFull, bx, by, pw, ph).Share;
  m.Ncc = bestRef;
  m.Uniqueness = m.Ncc - m.SecondNcc;
  m.Located = m.Ncc >= cfg.MinNcc;
  if (!m.Located) m.Reason = kReasonLowNcc;
  return m;
}

double MatchCost(const std::vector<AlignRoi>& rois, const AlignConfig& cfg) {
  const double f = static_cast<double>(std::max<int64_t>(1, cfg.PyramidFactor));
  const double R = std::ceil(cfg.SearchRadius / f);
  const double per = (2 * R + 1) * (2 * R + 1) / (f * f) + (2 * f + 3) * (2 * f + 3);
  double total = 0;
  for (const auto& r : rois) total += std::max(1.0, std::round(r.W)) * std::max(1.0, std::round(r.H)) * per;
  return total;
}

}  // namespace quev::core
