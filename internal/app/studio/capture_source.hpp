// The defect page's capture frames: from the held cache, a capture folder, the camera program
// or rendered here, and the bookkeeping of the folders the page owns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/defect/studio_seam.hpp"
#include "common/error.hpp"
#include "core/product.hpp"
#include "model/info.hpp"
#include "snap/image.hpp"
#include "snap/meta.hpp"

namespace quev::app::defect {
class DefectPanel;
}

namespace quev::app::studio {

using defect::frameTable;
using defect::snapFetchResult;

// The recipe's compact JSON as a description carries it; empty when it cannot be encoded.
std::string recipeKey(const snap::Recipe& r);

// The frame's pixels become the image's, not copied.
std::shared_ptr<const core::GrayImage> frameToGray(snap::Frame&& f);

// The scene itself when the options are its own, else a copy lit anew with them.
common::Result<std::shared_ptr<const model::Scene>> localScene(const std::shared_ptr<const model::Scene>& scene,
                                                               const core::ProductOptions& product);

// The kinds of one channel rendered here from the description's recipe.
common::Result<frameTable> localFrames(const std::shared_ptr<const model::Scene>& scene, const snap::Meta* meta,
                                       int channel, const std::vector<std::string>& kinds);

// The channel's test frame (and good one) from the cache, the listed images of srcDir, the
// camera program (into workDir, a new "quev-snap-" folder when empty) or rendered here.
common::Result<snapFetchResult> snapFetch(const std::string& cameraExe, const std::shared_ptr<const model::Scene>& scene,
                                          const std::string& srcDir, const snap::Meta* meta, const frameTable& cache,
                                          const std::string& workDir, int channel, bool wantGood, int64_t width,
                                          int64_t height);

// Deletes every owned folder but keep, and forgets the folders.
void dropSnapDirs(defect::DefectPanel& p, const std::string& keep);
bool isOwned(const defect::DefectPanel& p, const std::string& dir);
// The owned folders deleted and the capture source cleared, its path kept.
void resetSnap(defect::DefectPanel& p);

}  // namespace quev::app::studio
