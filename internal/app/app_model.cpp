// Loading models, product variations and applying a new configuration.
#include "app/app.hpp"
#include "app/text.hpp"

namespace quev::app {

void App::LoadModel(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Models.size() || loading) return;
  loading = true;
  loadErr.clear();
  Jobs.Run("load", [this, info = Models[static_cast<size_t>(index)], index]() -> ApplyStep {
    auto loaded = model::LoadScene(info);
    return [this, loaded = std::move(loaded), index, id = info.ID] {
      loading = false;
      if (!loaded) {
        loadErr = id + ": " + loaded.error().Message();
        errKey = "status.loadFailed";
        return;
      }
      if (!(*loaded)->AlignProblem.empty()) SetHint(T("status.alignUnread", "msg", (*loaded)->AlignProblem));
      modelIdx = index;
      if (Scene) deactivateActive();
      Scene = *loaded;
      ++sceneLoads;
      Viewer->Clear();
      if (align) align->modelLoaded(Scene);
      if (golden) golden->modelLoaded(Scene);
      for (Panel* p : allPanels) p->ModelLoaded();
      if (Panel* p = ActivePanel()) p->Activate();
    };
  });
}

void App::ApplyProduct(const core::ProductOptions& options) {
  if (!Scene) return;
  // A waiting request starts after an earlier variation replaced Scene; it still belongs to
  // the model as long as no other model came.
  Jobs.Run("product", [this, from = Scene, loads = sceneLoads, options]() -> ApplyStep {
    auto light = core::NewLightScene(from->Median, from->Material);
    if (!light) return [this, err = light.error()] { hint = T("common.error", "msg", err.Message()); };
    core::ApplyProductVariation(*light, options);
    auto next = std::make_shared<model::Scene>(*from);
    next->Light = std::move(*light);
    next->Product = options;
    return [this, loads, next = std::shared_ptr<const model::Scene>(std::move(next))] {
      if (!Scene || sceneLoads != loads) return;  // another model came meanwhile
      Scene = next;
      if (golden) golden->modelLoaded(Scene);
      for (Panel* p : allPanels) p->LightChanged();
    };
  });
}

common::Status App::ApplyConfig(const config::Config& cfg) {
  if (role != access::Role::Admin) return {};
  // The machine switch cannot run during a load; refusing keeps the file and the program in step.
  if (loading) return common::Fail(common::Error(std::string(kErrLoading)));
  if (auto ok = config::Validate(cfg); !ok) return ok;
  if (!CfgPath.empty())
    if (auto ok = config::Save(cfg, CfgPath); !ok) return ok;
  Cfg = cfg;
  SelectMachine(static_cast<int>(config::ActiveIndex(*Cfg)));
  return {};
}

}  // namespace quev::app
