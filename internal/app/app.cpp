// Building the application object; the active machine and its models.
#include "app/app.hpp"

#include "app/selftest.hpp"
#include "app/text.hpp"

namespace quev::app {

App::App(std::optional<config::Config> cfg, std::string cfgPath, std::string theme_, Profile profile_,
         Jobs::Mode jobsMode)
    : Cfg(std::move(cfg)),
      CfgPath(std::move(cfgPath)),
      Light(core::DefaultCaptureLight()),
      Viewer(std::make_unique<ui::Viewer>()),
      profile(std::move(profile_)),
      theme(std::move(theme_)),
      start(std::chrono::steady_clock::now()),
      Jobs([this](const common::Error& e) { hint = T("common.error", "msg", e.Message()); }, jobsMode) {}

App::~App() = default;

void App::attachWindow(std::unique_ptr<ui::Backend> window) {
  Viewer.reset();  // its textures belong to the old layer
  be = std::move(window);
  Viewer = std::make_unique<ui::Viewer>(be.get());
}

std::unique_ptr<App> NewApp(std::optional<config::Config> cfg, std::string cfgPath, std::string theme, Profile profile,
                            Jobs::Mode jobsMode) {
  auto a = std::make_unique<App>(std::move(cfg), std::move(cfgPath), std::move(theme), std::move(profile), jobsMode);
  sortPanelRegistry();
  // Administrator only while the page set is built; start-up sets the real role right after.
  a->role = access::Role::Admin;
  profileSet* set = a->profilePanels(a->profile);
  for (auto& p : set->allPanels) a->allPanels.push_back(p.get());
  a->allCtors = set->allCtors;
  a->rebuildVisible();
  a->machineIdx = a->Cfg ? static_cast<int>(config::ActiveIndex(*a->Cfg)) : 0;
  a->listModels();
  return a;
}

void App::listModels() {
  const config::Machine m = CurrentMachine();
  RefRoot = m.Address.empty() ? m.Name : m.Name + " (" + m.Address + ")";
  Models = Cfg ? ScanMachine(*Cfg, m) : std::vector<model::ModelInfo>{};
  if (Models.empty()) {
    loadErr = m.Name;
    errKey = "msg.noModels";
  }
}

config::Machine App::CurrentMachine() const {
  if (!Cfg || machineIdx < 0 || static_cast<size_t>(machineIdx) >= Cfg->Machines.size()) return {};
  return Cfg->Machines[static_cast<size_t>(machineIdx)];
}

void App::SelectMachine(int index) {
  if (role != access::Role::Admin || !Cfg || index < 0 || static_cast<size_t>(index) >= Cfg->Machines.size() ||
      loading) {
    return;
  }
  machineIdx = index;
  Cfg->Active = Cfg->Machines[static_cast<size_t>(index)].Name;
  const config::Machine m = CurrentMachine();
  RefRoot = m.Address.empty() ? m.Name : m.Name + " (" + m.Address + ")";
  Models = ScanMachine(*Cfg, m);
  if (Scene) deactivateActive();
  Scene.reset();
  ++sceneLoads;
  modelIdx = -1;
  Viewer->Clear();
  loadErr.clear();
  errKey.clear();
  if (!Models.empty()) {
    LoadModel(0);
  } else {
    loadErr = m.Name;
    errKey = "msg.noModels";
  }
}

void App::RescanModels() { SelectMachine(machineIdx); }

core::CameraChannel App::CameraChannel() const {
  if (Display == 1) return core::CameraGreen;
  if (Display == 2) return core::CameraBlue;
  return core::CameraRed;
}

void App::NotifyLightChanged() {
  for (Panel* p : allPanels) p->LightChanged();
}

}  // namespace quev::app
