// Rendering a capture: the built-in default scenario, new descriptions and channel renders.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "core/light.hpp"
#include "core/product.hpp"
#include "model/info.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"
#include "snap/meta.hpp"

namespace quev::camera {

inline constexpr std::string_view kProducer = "quev-camera 1";

struct ImageKey {
  std::string Channel;  // "red", "green" or "blue"
  std::string Kind;     // "test" or "good"
  auto operator<=>(const ImageKey&) const = default;
};

// One render: the description lists exactly the frames, with their sizes and digests.
struct Result {
  snap::Meta Meta;
  std::map<ImageKey, snap::Frame> Frames;
};

// The recipe of the built-in scenario: default product, capture light, no noise, count tiny
// defects in sr areas and the default camera misalignment.
snap::Recipe DefaultRecipe(const model::Scene* scene, int64_t count, uint32_t seed);

// A new description of the scene with the recipe and an empty image list.
snap::Meta NewMeta(const model::Scene* scene, const snap::Recipe& recipe);

// The model's light scene with the product variation applied; the loaded scene is untouched.
common::Result<core::LightScene> BuildLightScene(const model::Scene* scene, const core::ProductOptions& product);

// Renders the test image of each channel (0 red, 1 green, 2 blue; empty means red) and, with
// good, the defect-free good sample.
common::Result<Result> Render(const model::Scene* scene, const std::vector<int>& channels, bool good,
                              const snap::Recipe& recipe);

// Loads the model a description refers to and checks its size against the description.
common::Result<std::shared_ptr<const model::Scene>> SceneFromMeta(const snap::Meta* meta);

}  // namespace quev::camera
