// Renders the frames of one capture description inside the process, the same bytes whichever
// road asks: the live link's server, or a capture without the camera program.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/defect/studio_seam.hpp"
#include "common/error.hpp"
#include "core/gray.hpp"
#include "model/info.hpp"
#include "snap/image.hpp"
#include "snap/meta.hpp"

namespace quev::app::studio {

using defect::snapKey;

class liveRenderer {
 public:
  // The scene's light scene must carry the recipe's product options (localScene).
  liveRenderer(std::shared_ptr<const model::Scene> scene, snap::CoreRecipe cr)
      : scene(std::move(scene)), cr(std::move(cr)) {}

  // A frame of the channel ("red", "green", "blue", any case) and kind "test", "golden" or
  // "good"; the shape the link's server calls.
  common::Result<snap::Frame> render(const std::string& channel, const std::string& kind);
  // One half ("test" or "golden") of the channel's warped pair; the other half waits in side
  // for its request, so a test and golden of one channel render once.
  core::GrayImage pair(int channel, const std::string& kind);

  // Pair renders so far.
  uint64_t PairRenders() const { return pairs_.load(); }

  const std::shared_ptr<const model::Scene> scene;
  const snap::CoreRecipe cr;

 private:
  std::mutex mu;
  std::map<snapKey, core::GrayImage> side;
  std::atomic<uint64_t> pairs_{0};
};

}  // namespace quev::app::studio
