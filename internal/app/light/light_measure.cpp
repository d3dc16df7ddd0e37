// Box renders in strips and their statistics.
#include "app/light/light_measure.hpp"

#include <atomic>
#include <cstring>

#include "common/parallel.hpp"

namespace quev::app::light {

std::vector<core::GrayImage> renderBox(const core::LightScene& ls, const core::LightSetting& light,
                                       std::span<const core::CameraChannel> channels, const pixelRect& r) {
  std::vector<core::GrayImage> out;
  // The whole picture needs no copy of the scene.
  if (r.X == 0 && r.Y == 0 && r.W == ls.Width && r.H == ls.Height) {
    for (core::CameraChannel ch : channels) out.push_back(core::RenderChannel(ls, light, ch));
    return out;
  }
  if (r.W < 1 || r.H < 1) return std::vector<core::GrayImage>(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) out.emplace_back(r.W, r.H);
  // Threads cost more than a small box's render; each strip's copy is rendered at once, for
  // every channel, while it is fresh in the cache.
  std::atomic<bool> outside{false};
  auto strips = [&](int64_t s0, int64_t s1) {
    for (int64_t s = s0; s < s1; ++s) {
      const int64_t y = s * kStripRows, h = std::min(kStripRows, r.H - y);
      const core::LightScene part = subScene(ls, r.X, r.Y + y, r.W, h);
      if (part.Width != r.W || part.Height != h) {
        outside = true;
        return;
      }
      for (size_t i = 0; i < channels.size(); ++i) {
        const core::GrayImage img = core::RenderChannel(part, light, channels[i]);
        std::memcpy(out[i].Data.data() + y * r.W, img.Data.data(), img.Data.size());
      }
    }
  };
  const int64_t n = (r.H + kStripRows - 1) / kStripRows;
  if (r.W * r.H < kParallelBoxPixels) {
    strips(0, n);
  } else {
    common::ParallelRows(n, strips);
  }
  if (outside) return std::vector<core::GrayImage>(channels.size());
  return out;
}

std::vector<channelStat> measureBox(const core::LightScene& ls, const core::LightSetting& light,
                                    std::span<const core::CameraChannel> channels, const pixelRect& r) {
  const std::vector<core::GrayImage> images = renderBox(ls, light, channels, r);
  const core::Rect roi{static_cast<double>(r.X), static_cast<double>(r.Y), static_cast<double>(r.W),
                       static_cast<double>(r.H)};
  std::vector<channelStat> out;
  for (size_t i = 0; i < channels.size(); ++i) {
    auto st = core::MeasureGv(images[i], core::Rect{0, 0, roi.W, roi.H});
    if (!st) continue;
    st->Roi = roi;
    out.push_back({channels[i], *st});
  }
  return out;
}

}  // namespace quev::app::light
