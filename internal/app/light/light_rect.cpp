// Measurement rectangles and sub-scenes.
#include "app/light/light_rect.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quev::app::light {
namespace {

// Corners in reals, clamped before they become integers, so huge or infinite values are safe.
std::pair<int64_t, int64_t> span(double pos, double len, int64_t size) {
  const double n = static_cast<double>(size);
  const double p = std::isnan(pos) ? 0.0 : pos;
  const double lo = std::min(std::floor(std::max(p, 0.0)), n - 1);
  const double end = std::ceil(pos + len);
  const double hi = std::min(std::isnan(end) ? lo + 1 : std::max(end, lo + 1), n);
  return {static_cast<int64_t>(lo), static_cast<int64_t>(hi - lo)};
}

}  // namespace

pixelRect clampRect(int64_t W, int64_t H, const core::Rect& r) {
  if (W < 1 || H < 1) return {};
  auto [x, w] = span(r.X, r.W, W);
  auto [y, h] = span(r.Y, r.H, H);
  return {x, y, w, h};
}

core::LightScene subScene(const core::LightScene& ls, int64_t x, int64_t y, int64_t w, int64_t h) {
  const auto n = static_cast<size_t>(std::max<int64_t>(ls.Width, 0) * std::max<int64_t>(ls.Height, 0));
  if (x < 0 || y < 0 || w < 0 || h < 0 || x > ls.Width - w || y > ls.Height - h || ls.Material.size() < n ||
      ls.Texture.size() < n) {
    return {};
  }
  core::LightScene out;
  out.Width = w;
  out.Height = h;
  out.Material.reserve(static_cast<size_t>(w * h));
  out.Texture.reserve(static_cast<size_t>(w * h));
  for (int64_t j = 0; j < h; ++j) {
    const auto from = static_cast<ptrdiff_t>((y + j) * ls.Width + x);
    out.Material.insert(out.Material.end(), ls.Material.begin() + from, ls.Material.begin() + from + w);
    out.Texture.insert(out.Texture.end(), ls.Texture.begin() + from, ls.Texture.begin() + from + w);
  }
  return out;
}

}  // namespace quev::app::light
