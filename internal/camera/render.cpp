// The default scenario, new descriptions, the light scene of a render and the channel renders.
#include "camera/render.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "camera/side_by_side.hpp"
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
  // The model's light scene already carries its own product variation: with the same options
  // building it again would give the same bytes, so it is only read.
  std::optional<core::LightScene> built;
  if (c.Product != scene->Product) {
    auto light_scene = BuildLightScene(scene, c.Product);
    if (!light_scene) return common::Fail(light_scene.error());
    built = std::move(*light_scene);
  }
  const core::LightScene& ls = built ? *built : scene->Light;
  std::vector<int> list = channels.empty() ? std::vector<int>{0} : channels;

  // Every image is rendered and hashed on a thread of its own: the noise passes draw in pixel
  // order on one thread each, so running the images side by side is where the time is won.
  struct job {
    std::string name;
    int channel;
    bool good;
    snap::Frame frame;
    std::string digest;
  };
  std::vector<job> jobs;
  for (int ch : list) {
    std::string name = snap::ChannelName(ch);
    if (name.empty()) return common::Fail(common::Errorf("camera: unknown channel {}", ch));
    bool seen = false;
    for (const auto& j : jobs) seen = seen || j.channel == ch;
    if (seen) continue;
    jobs.push_back({name, ch, false, {}, {}});
    if (good) jobs.push_back({name, ch, true, {}, {}});
  }
  auto run = [&](job& j) {
    core::GrayImage img =
        j.good ? core::RenderGoodSample(ls, c.Light, j.channel, core::GoodSampleNoise(c.Noise))
               : core::RenderDefectPairWarped(ls, c.Light, j.channel, c.Scene, c.Defects, c.Noise, c.Warp).Test;
    j.frame = snap::Frame{img.Width, img.Height, std::move(img.Data)};
    j.digest = snap::PixelHash(j.frame);
  };
  {
    std::vector<std::function<void()>> work;
    for (auto& j : jobs) work.emplace_back([&run, &j] { run(j); });
    detail::RunSideBySide(work);
  }

  Result res{NewMeta(scene, recipe), {}};
  for (auto& j : jobs) {
    const char* kind = j.good ? "good" : "test";
    res.Meta.SetImage(j.name, kind, snap::ImageFile(j.name, kind), j.frame.Width, j.frame.Height, j.digest);
    res.Frames[{j.name, kind}] = std::move(j.frame);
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
