// Loading one model: four concurrent image reads, then the material map with its statistics in one
// pass, the light scene and its product variation.
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "common/fsio.hpp"
#include "core/tiff.hpp"
#include "model/model.hpp"

namespace quev::model {

common::Result<std::shared_ptr<const Scene>> LoadScene(const ModelInfo& info) {
  const auto start = std::chrono::steady_clock::now();
  const std::string* paths[4] = {&info.Metal, &info.SR, &info.Open, &info.Median};
  std::vector<common::Result<core::GrayImage>> images(4, common::Fail(common::Error("not read")));
  {
    std::vector<std::jthread> readers;
    readers.reserve(4);
    for (size_t i = 0; i < 4; ++i) {
      auto read = [&images, &paths, i] { images[i] = core::ReadTiffGray(*paths[i]); };
      try {
        readers.emplace_back(read);
      } catch (const std::system_error&) {
        read();  // no thread to spare: read it here
      }
    }
  }
  for (size_t i = 0; i < 4; ++i) {
    if (!images[i]) {
      std::string base = std::filesystem::path(*paths[i]).filename().string();
      return common::Fail(common::Wrapf(images[i].error(), "{}: {}", base, images[i].error()));
    }
  }
  const core::GrayImage& metal = *images[0];
  const core::GrayImage& sr = *images[1];
  const core::GrayImage& open = *images[2];
  auto scene = std::make_shared<Scene>();
  scene->Median = std::move(*images[3]);
  const core::GrayImage& median = scene->Median;

  auto layers = core::BuildMaterialLayers(metal, sr, open, median, core::kDefaultLayerThreshold);
  if (!layers) return common::Fail(layers.error());
  const core::MaterialStatSet stats = layers->Stats;
  auto light = core::NewLightScene(median, std::move(layers->Map), stats);
  if (!light) return common::Fail(light.error());
  scene->Product = core::DefaultProductOptions();
  core::ApplyProductVariation(*light, scene->Product);

  scene->Info = info;
  scene->W = median.Width;
  scene->H = median.Height;
  scene->Material = light->Material;
  scene->Light = std::move(*light);
  scene->Stats = stats;
  if (!info.AlignSpec.empty()) {
    // A missing or broken alignment-box file only leaves the scene without machine boxes.
    if (auto text = common::ReadFile(info.AlignSpec, kMaxAlignSpecBytes); text) {
      std::string_view t = *text;
      if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
      scene->MachineRois = ParseAlignSpec(t);
    } else {
      scene->AlignProblem =
          std::filesystem::path(info.AlignSpec).filename().string() + ": " + text.error().Message();
    }
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  scene->LoadMs = static_cast<double>(us.count()) / 1000.0;
  return std::shared_ptr<const Scene>(std::move(scene));
}

}  // namespace quev::model
