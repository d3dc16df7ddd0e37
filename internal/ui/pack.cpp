// Display packers: one per-pixel formula each, split over the workers for large pictures.
#include "ui/pack.hpp"

#include <algorithm>
#include <cstring>

#include "common/parallel.hpp"
#include "ui/pack_fill.hpp"
#include "ui/rgba_pool.hpp"

namespace quev::ui {
namespace {

constexpr uint32_t kOpaque = 0xff000000u;
// From this size (16 MiB of output) the output bypasses the caches.
constexpr int64_t kStreamPixels = int64_t(1) << 22;

constexpr uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16) | kOpaque; }

// v in all three colour bytes; shifts vectorise better than a 32-bit multiply on plain x86-64.
inline uint32_t Grey(uint32_t v) { return v | (v << 8) | (v << 16) | kOpaque; }

inline uint8_t AbsDiff(uint8_t a, uint8_t b) { return a > b ? uint8_t(a - b) : uint8_t(b - a); }

// Fills total pixels: px(i) for i < covered, opaque black after.
template <class F>
RGBABuffer Pack(int64_t total, int64_t covered, F px) {
  total = std::max<int64_t>(total, 0);
  covered = std::clamp<int64_t>(covered, 0, total);
  RGBABuffer out = GetRGBA(static_cast<size_t>(total) * 4);
  uint8_t* dst = out.data();
  const auto black = [](int64_t) { return kOpaque; };
  parallelRows(total, [=](int64_t start, int64_t end) {
    const int64_t mid = std::clamp(covered, start, end);
    if (total >= kStreamPixels) {
      detail::FillStream(dst, start, mid, px);
      detail::FillStream(dst, mid, end, black);
    } else {
      detail::FillCached(dst, start, mid, px);
      detail::FillCached(dst, mid, end, black);
    }
  });
  return out;
}

int64_t Count(std::span<const uint8_t> s) { return static_cast<int64_t>(s.size()); }

}  // namespace

void parallelRows(int64_t n, const std::function<void(int64_t, int64_t)>& op) {
  if (n <= 0) return;
  if (n < kParallelPixels || common::Workers() <= 0) {
    op(0, n);
    return;
  }
  common::ParallelRows(n, op);
}

int64_t PixelCount(const core::GrayImage& img) {
  if (img.Width <= 0 || img.Height <= 0) return 0;
  const int64_t held = static_cast<int64_t>(img.Data.size());
  int64_t n = 0;
  if (__builtin_mul_overflow(img.Width, img.Height, &n)) return held;
  return std::min(n, held);
}

RGBABuffer PackGray(const core::GrayImage& img) {
  const uint8_t* p = img.Data.data();
  const int64_t n = PixelCount(img);
  return Pack(n, n, [p](int64_t i) { return Grey(p[i]); });
}

RGBABuffer PackRGB(const core::GrayImage& r, const core::GrayImage& g, const core::GrayImage& b) {
  const uint8_t *pr = r.Data.data(), *pg = g.Data.data(), *pb = b.Data.data();
  const int64_t n = PixelCount(r);
  const int64_t covered = std::min({n, PixelCount(g), PixelCount(b)});
  return Pack(n, covered, [=](int64_t i) { return Pixel(pr[i], pg[i], pb[i]); });
}

RGBABuffer PackMaterial(std::span<const uint8_t> codes) {
  static constexpr uint32_t lut[4] = {
      Pixel(kMaterialColours[0][0], kMaterialColours[0][1], kMaterialColours[0][2]),
      Pixel(kMaterialColours[1][0], kMaterialColours[1][1], kMaterialColours[1][2]),
      Pixel(kMaterialColours[2][0], kMaterialColours[2][1], kMaterialColours[2][2]),
      Pixel(kMaterialColours[3][0], kMaterialColours[3][1], kMaterialColours[3][2]),
  };
  const uint8_t* p = codes.data();
  const int64_t n = Count(codes);
  return Pack(n, n, [p](int64_t i) { return lut[p[i] & 3]; });
}

RGBABuffer PackSignedDiff(const core::GrayImage& a, const core::GrayImage& b) {
  const uint8_t *pa = a.Data.data(), *pb = b.Data.data();
  const int64_t n = PixelCount(a);
  const int64_t covered = std::min(n, PixelCount(b));
  return Pack(n, covered, [=](int64_t i) {
    const int s = std::clamp(int(pb[i]) - int(pa[i]) + 128, 0, 255);
    return Grey(uint32_t(s));
  });
}

RGBABuffer PackOverlay(const core::GrayImage& a, const core::GrayImage& b) {
  const uint8_t *pa = a.Data.data(), *pb = b.Data.data();
  const int64_t n = PixelCount(a);
  const int64_t covered = std::min(n, PixelCount(b));
  return Pack(n, covered, [=](int64_t i) { return Pixel(pa[i], pb[i], pb[i]); });
}

RGBABuffer PackAbsDiffMasked(const core::GrayImage& a, const core::GrayImage& b,
                              std::span<const uint8_t> mask) {
  const uint8_t *pa = a.Data.data(), *pb = b.Data.data(), *pm = mask.data();
  const int64_t n = PixelCount(a);
  const int64_t covered = std::min({n, PixelCount(b), Count(mask)});
  return Pack(n, covered, [=](int64_t i) {
    const uint32_t d = AbsDiff(pa[i], pb[i]);
    return pm[i] != 0 ? Grey(d) : Pixel(0, 0, 96);
  });
}

RGBABuffer PackFlat(int w, int h, uint8_t v) {
  if (w <= 0 || h <= 0) return {};
  const int64_t n = int64_t(w) * int64_t(h);
  if (n > kMaxFlatPixels) return {};
  const uint32_t px = Grey(v);
  return Pack(n, n, [px](int64_t) { return px; });
}

RGBABuffer PackAbsDiff(const core::GrayImage& a, const core::GrayImage& b) {
  const uint8_t *pa = a.Data.data(), *pb = b.Data.data();
  const int64_t n = PixelCount(a);
  const int64_t covered = std::min(n, PixelCount(b));
  return Pack(n, covered, [=](int64_t i) { return Grey(AbsDiff(pa[i], pb[i])); });
}

}  // namespace quev::ui
