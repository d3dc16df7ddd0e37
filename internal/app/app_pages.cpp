// The visible pages, the active tab, profile page sets and switching profiles.
#include "app/app.hpp"

namespace quev::app {

void App::rebuildVisible() {
  panels.clear();
  for (size_t i = 0; i < allPanels.size(); ++i)
    if (allCtors[i].visibleTo(role)) panels.push_back(allPanels[i]);
}

void App::deactivateActive() {
  if (Panel* p = ActivePanel()) p->Deactivate();
}

Panel* App::panelByID(std::string_view id) const {
  for (Panel* p : allPanels)
    if (p->ID() == id) return p;
  return nullptr;
}

bool App::PageVisible(std::string_view id) const {
  for (Panel* p : panels)
    if (p->ID() == id) return true;
  return false;
}

bool App::ShowPage(std::string_view id) {
  for (size_t i = 0; i < panels.size(); ++i) {
    if (panels[i]->ID() != id) continue;
    switchTab(static_cast<int>(i));
    const Panel* active = ActivePanel();
    return active && active->ID() == id;
  }
  return false;
}

Panel* App::ActivePanel() const {
  if (tab < 0 || static_cast<size_t>(tab) >= panels.size()) return nullptr;
  return panels[static_cast<size_t>(tab)];
}

void App::switchTab(int index) {
  if (index == tab || index < 0 || static_cast<size_t>(index) >= panels.size()) return;
  deactivateActive();
  tab = index;
  hint.clear();
  if (Scene) panels[static_cast<size_t>(index)]->Activate();
}

profileSet* App::profilePanels(std::string_view p) {
  if (auto it = sets.find(p); it != sets.end()) return it->second.get();
  if (p == kTeach) {
    if (!align) align = newAlignFlow(*this);
    if (!golden && goldenBoardMaker()) golden = goldenBoardMaker()(*this);
    if (Scene) {
      align->modelLoaded(Scene);
      if (golden) golden->modelLoaded(Scene);
    }
  }
  auto set = buildProfilePanels(*this, p);
  if (Scene)
    for (auto& page : set->allPanels) page->ModelLoaded();
  profileSet* out = set.get();
  sets.emplace(Profile(p), std::move(set));
  return out;
}

bool App::SwitchProfile(std::string_view p) {
  if (p != kTeach && p != kStudio) return false;
  if (p == profile) return true;
  if (p == kStudio && role != access::Role::Admin) {
    pendingProfile = Profile(kStudio);
    loginOpen = true;
    loginErr.clear();
    return false;
  }
  pendingProfile.clear();
  deactivateActive();
  const std::string addr = liveAddr;
  closeLive();
  profile = Profile(p);
  profileSet* set = profilePanels(p);
  allPanels.clear();
  for (auto& page : set->allPanels) allPanels.push_back(page.get());
  allCtors = set->allCtors;
  rebuildVisible();
  tab = 0;
  if (be) be->SetTitle(WindowTitle(profile));
  if (!addr.empty()) StartLive(addr);
  hint.clear();
  if (!panels.empty()) panels.front()->Activate();
  rememberProfile();
  return true;
}

void App::rememberProfile() {
  if (!Cfg || selftest || !Cfg->RememberLast || Cfg->StartProfile == profile) return;
  Cfg->StartProfile = profile;
  if (!CfgPath.empty()) (void)config::Save(*Cfg, CfgPath);  // a failed save only loses the memory
}

}  // namespace quev::app
