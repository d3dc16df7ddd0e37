// Design images, painted and registered templates, and the material map warp.
#include "core/templates.hpp"

#include <algorithm>
#include <cmath>

#include "common/parallel.hpp"
#include "core/align.hpp"
#include "core/blur.hpp"
#include "core/capture_align.hpp"
#include "core/downsample.hpp"
#include "core/material.hpp"
#include "core/realign.hpp"

namespace quev::core {
namespace {

// Blur sigma of a template reduced by f; none below 0.3.
double TemplateSigma(int64_t f) { return 4.0 / static_cast<double>(f); }
constexpr double kMinTemplateSigma = 0.3;

}  // namespace

common::Result<GrayImage> DesignImage(const std::vector<uint8_t>& material, const GrayImage& median) {
  auto stats = MaterialStats(median, material);
  if (!stats) return common::Fail(stats.error());
  uint8_t grey[256] = {};
  for (int m = 0; m < kMaterialCount; ++m) {
    const double mean = (*stats)[static_cast<size_t>(m)].Mean;
    if (!std::isfinite(mean)) continue;
    grey[m] = static_cast<uint8_t>(std::clamp(std::floor(mean + 0.5), 0.0, 255.0));
  }
  GrayImage out(median.Width, median.Height, common::kNoFill);
  const size_t n = std::min(out.Data.size(), material.size());
  for (size_t i = 0; i < n; ++i) out.Data[i] = grey[material[i]];
  std::fill(out.Data.begin() + static_cast<std::ptrdiff_t>(n), out.Data.end(), 0);
  return out;
}

common::Result<GrayImage> PaintedTemplate(const std::vector<uint8_t>& material, const GrayImage& median,
                                          int64_t factor) {
  auto design = DesignImage(material, median);
  if (!design) return design;
  const int64_t f = factor <= 0 ? 1 : factor;
  GrayImage img = std::move(*design);
  if (f > 1) {
    auto small = DownsampleArea(img, f);
    if (!small) return small;
    img = std::move(*small);
  }
  if (TemplateSigma(f) >= kMinTemplateSigma) img = GaussianBlur(img, TemplateSigma(f));
  return img;
}

common::Result<DesignTemplateResult> DesignTemplate(const std::vector<uint8_t>& material, const GrayImage& median,
                                                    int64_t factor) {
  DesignTemplateResult out;
  auto design = DesignImage(material, median);
  if (!design) return common::Fail(design.error());
  const int64_t f = factor < 1 ? 1 : factor;
  GrayImage picture = median;
  GrayImage img = std::move(*design);
  if (f > 1) {
    auto d = DownsampleArea(img, f);
    if (!d) return common::Fail(d.error());
    auto m = DownsampleArea(median, f);
    if (!m) return common::Fail(m.error());
    img = std::move(*d);
    picture = std::move(*m);
  }
  if (TemplateSigma(f) >= kMinTemplateSigma) img = GaussianBlur(img, TemplateSigma(f));

  const int64_t W = picture.Width, H = picture.Height;
  const int64_t a = std::min(W / 16, H / 12);
  if (a < kDesignMinWindow) {
    out.Image = std::move(img);
    return out;
  }
  std::vector<AlignRoi> windows;
  for (int64_t j = 0; j < kDesignGridRows; ++j) {
    const int64_t y = a + (H - 3 * a) * j / (kDesignGridRows - 1);
    for (int64_t k = 0; k < kDesignGridCols; ++k) {
      const int64_t x = a + (W - 3 * a) * k / (kDesignGridCols - 1);
      windows.push_back({"design", static_cast<double>(x), static_cast<double>(y), static_cast<double>(a),
                         static_cast<double>(a)});
    }
  }
  AlignConfig cfg = DefaultAlignConfig;
  cfg.SearchRadius = 32;
  cfg.PyramidFactor = a < 64 ? 1 : 2;
  cfg.MinNcc = 0.4;
  cfg.MinUniqueness = 0.05;
  cfg.RansacThresholdPx = 2;
  cfg.RansacIterations = 300;
  cfg.MinOverlap = 1;
  const AlignReport rep = AlignWithRois(picture, img, windows, cfg, Similarity{});
  out.Info.Tried = static_cast<int64_t>(windows.size());
  out.Info.Windows = std::count_if(rep.Matches.begin(), rep.Matches.end(),
                                   [](const RoiMatch& m) { return m.Located && m.Found.has_value(); });
  out.Info.Inliers = static_cast<int64_t>(rep.Inliers.size());
  if (rep.Fit && out.Info.Inliers >= kDesignMinInliers) {
    Realigned re = RealignInput(img, {}, *rep.Fit);
    if (re.Image.Data.size() == img.Data.size() && re.Valid.size() == img.Data.size()) {
      // Pixels the fit moves off the picture keep the picture's own value.
      const int64_t w = img.Width;
      common::ParallelRows(img.Height, [&](int64_t y0, int64_t y1) {
        for (int64_t i = y0 * w; i < y1 * w; ++i)
          if (!re.Valid[i]) re.Image.Data[i] = img.Data[i];
      });
      out.Image = std::move(re.Image);
    } else {
      out.Image = std::move(img);
    }
    out.Info.Registered = true;
    out.Info.Fit = *rep.Fit;
  } else {
    out.Image = std::move(img);
  }
  return out;
}

std::optional<std::vector<uint8_t>> WarpMaterialToReference(const std::vector<uint8_t>& material, int64_t w,
                                                            int64_t h, int64_t factor, const Similarity& fit) {
  if (w <= 0 || h <= 0 || material.size() != static_cast<size_t>(w * h)) return std::nullopt;
  const Similarity S = FitToFullRes(factor, fit);
  const double th = Radians(S.ThetaDeg), c = std::cos(th), s = std::sin(th);
  // Clamps in reals, so a position that is not a number lands on the first column or row.
  auto clampIndex = [](double v, int64_t n) {
    if (!(v > 0)) return int64_t{0};
    return v >= static_cast<double>(n - 1) ? n - 1 : static_cast<int64_t>(v);
  };
  std::vector<uint8_t> out(material.size());
  common::ParallelRows(h, [&](int64_t r0, int64_t r1) {
    for (int64_t y = r0; y < r1; ++y) {
      const double fy = static_cast<double>(y);
      uint8_t* dst = out.data() + y * w;
      for (int64_t x = 0; x < w; ++x) {
        const double fx = static_cast<double>(x);
        const int64_t col = clampIndex(std::floor(((fx * c - fy * s) * S.Scale + S.Tx) + 0.5), w);
        const int64_t row = clampIndex(std::floor(((fx * s + fy * c) * S.Scale + S.Ty) + 0.5), h);
        dst[x] = material[static_cast<size_t>(row * w + col)];
      }
    }
  });
  return out;
}

}  // namespace quev::core
