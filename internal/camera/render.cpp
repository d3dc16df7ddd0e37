// The default scenario, new descriptions, the light scene of a render and the channel renders.
#include "camera/render.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "common/timefmt.hpp"
#include "core/defect_pair.hpp"
#include "core/random_defects.hpp"
#include "core/warp.hpp"
#include "model/model.hpp"
#include "model/ref.hpp"

namespace quev::camera {

snap::Recipe DefaultRecipe(const model::Scene* scene, int64_t count, uint32_t seed) {
  std::vector<core::DefectStroke> defects;
  if (scene != nullptr) {
    defects = core::DefaultTinyDefects(scene->Material, scene->W, scene->H, count, seed, core::kTinyDefectMargin);
  }
  snap::Recipe r = snap::NewRecipe(core::DefaultProductOptions(), core::DefaultCaptureLight(),
                                   core::SensorNoise{0, 0, 1}, defects, {});
  return r.WithWarp(core::DefaultCaptureWarp());
}

snap::Meta NewMeta(const model::Scene* scene, const snap::Recipe& recipe) {
  snap::Meta m;
  m.Format = snap::kFormat;
  m.Version = 1;
  m.Producer = std::string(kProducer);
  m.Created = common::FormatRfc3339Utc(std::chrono::system_clock::now());
  m.Recipe = recipe;
  if (scene != nullptr) {
    m.Model = model::Ref(scene->Info);
    m.Width = scene->W;
    m.Height = scene->H;
  }
  return m;
}

common::Result<core::LightScene> BuildLightScene(const model::Scene* scene, const core::ProductOptions& product) {
  if (scene == nullptr) return common::Fail(common::Error("camera: nil scene"));
  auto ls = core::NewLightScene(scene->Median, scene->Material);
  if (!ls) return common::Fail(ls.error());
  core::ApplyProductVariation(*ls, product);
  return std::move(*ls);
}

common::Result<Result> Render(const model::Scene* scene, const std::vector<int>& channels, bool good,
                              const snap::Recipe& recipe) {
  if (scene == nullptr) return common::Fail(common::Error("camera: nil scene"));
  snap::CoreRecipe c = recipe.Core();
  auto light_scene = BuildLightScene(scene, c.Product);
  if (!light_scene) return common::Fail(light_scene.error());
  std::vector<int> list = channels.empty() ? std::vector<int>{0} : channels;

  Result res{NewMeta(scene, recipe), {}};
  std::vector<int> done;
  for (int ch : list) {
    if (std::find(done.begin(), done.end(), ch) != done.end()) continue;
    std::string name = snap::ChannelName(ch);
    if (name.empty()) return common::Fail(common::Errorf("camera: unknown channel {}", ch));
    done.push_back(ch);
    auto pair = core::RenderDefectPairWarped(*light_scene, c.Light, ch, c.Scene, c.Defects, c.Noise, c.Warp);
    snap::Frame test{pair.Test.Width, pair.Test.Height, std::move(pair.Test.Data)};
    res.Meta.SetImage(name, "test", snap::ImageFile(name, "test"), test.Width, test.Height, snap::PixelHash(test));
    res.Frames[{name, "test"}] = std::move(test);
    if (good) {
      core::GrayImage g = core::RenderGoodSample(*light_scene, c.Light, ch, core::GoodSampleNoise(c.Noise));
      snap::Frame gf{g.Width, g.Height, std::move(g.Data)};
      res.Meta.SetImage(name, "good", snap::ImageFile(name, "good"), gf.Width, gf.Height, snap::PixelHash(gf));
      res.Frames[{name, "good"}] = std::move(gf);
    }
  }
  return res;
}

common::Result<std::shared_ptr<const model::Scene>> SceneFromMeta(const snap::Meta* meta) {
  if (meta == nullptr) return common::Fail(common::Error("camera: nil meta"));
  model::ModelInfo info = model::InfoFromRef(meta->Model);
  if (auto st = model::LayersExist(info); !st) return common::Fail(st.error());
  auto scene = model::LoadScene(info);
  if (!scene) return common::Fail(scene.error());
  const model::Scene& s = **scene;
  if (s.W != meta->Width || s.H != meta->Height) {
    return common::Fail(common::Errorf("camera: scene is {}x{}, meta says {}x{}", s.W, s.H, meta->Width, meta->Height));
  }
  return std::move(*scene);
}

}  // namespace quev::camera
