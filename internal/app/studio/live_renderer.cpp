// The in-process renderer: good samples without a lock, pair halves under one.
#include "app/studio/live_renderer.hpp"

#include "common/format.hpp"
#include "core/defect_pair.hpp"

namespace quev::app::studio {

common::Result<snap::Frame> liveRenderer::render(const std::string& channel, const std::string& kind) {
  auto ch = snap::ParseChannel(channel);
  if (!ch) return common::Fail(ch.error());
  core::GrayImage img;
  if (kind == "good") {
    // Defect-free with noise of its own: the same for every recipe with this light and noise.
    img = core::RenderGoodSample(scene->Light, cr.Light.Clone(), *ch, core::GoodSampleNoise(cr.Noise));
  } else if (kind == "test" || kind == "golden") {
    img = pair(*ch, kind);
  } else {
    return common::Fail(common::Errorf("unknown kind {}", common::Quote(kind)));
  }
  return snap::Frame{img.Width, img.Height, std::move(img.Data)};
}

core::GrayImage liveRenderer::pair(int channel, const std::string& kind) {
  std::lock_guard lock(mu);
  if (auto it = side.find({channel, kind}); it != side.end()) {
    core::GrayImage img = std::move(it->second);
    side.erase(it);
    return img;
  }
  ++pairs_;
  core::DefectPair p =
      core::RenderDefectPairWarped(scene->Light, cr.Light.Clone(), channel, cr.Scene, cr.Defects, cr.Noise, cr.Warp);
  side.clear();
  if (kind == "golden") {
    side.emplace(snapKey{channel, "test"}, std::move(p.Test));
    return std::move(p.Golden);
  }
  side.emplace(snapKey{channel, "golden"}, std::move(p.Golden));
  return std::move(p.Test);
}

}  // namespace quev::app::studio
