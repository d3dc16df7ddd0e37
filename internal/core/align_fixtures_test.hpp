// Pictures for the alignment tests: smooth texture and shifted or warped copies of it.
#pragma once

#include <cmath>

#include "core/blur.hpp"
#include "core/gray.hpp"
#include "core/rng.hpp"
#include "core/similarity.hpp"

namespace quev::core::testing {

// Blurred noise stretched to the full grey range: textured at every scale the tests use.
inline GrayImage Texture(int64_t w, int64_t h, uint32_t seed, double sigma = 2.0) {
  GrayImage img(w, h);
  Rng rng(seed);
  for (auto& v : img.Data) v = static_cast<uint8_t>(rng.Next() >> 24);
  img = GaussianBlur(img, sigma);
  uint8_t lo = 255, hi = 0;
  for (uint8_t v : img.Data) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  for (auto& v : img.Data) v = ClampByte((v - lo) * 255.0 / std::max(1, hi - lo));
  return img;
}

// out(x, y) = img(S^-1 (x, y)) bilinear, so a point p of img appears at S(p); outside pixels
// take `fill`.
inline GrayImage Resampled(const GrayImage& img, const Similarity& s, uint8_t fill = 128) {
  GrayImage out(img.Width, img.Height);
  const Similarity inv = InvertSimilarity(s);
  for (int64_t y = 0; y < img.Height; ++y)
    for (int64_t x = 0; x < img.Width; ++x) {
      const Point p = ApplySimilarity(inv, static_cast<double>(x), static_cast<double>(y));
      auto [v, ok] = SampleBilinear(img, p.X, p.Y);
      out.Data[y * img.Width + x] = ok ? ClampByte(v) : fill;
    }
  return out;
}

inline GrayImage Constant(int64_t w, int64_t h, uint8_t v) {
  return GrayImage(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), v));
}

}  // namespace quev::core::testing
