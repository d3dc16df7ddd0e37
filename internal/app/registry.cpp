// The page registry and the building of a profile's page set.
#include "app/registry.hpp"

#include <algorithm>

namespace quev::app {
namespace {

std::vector<panelCtor>& Registry() {
  static std::vector<panelCtor> registry;
  return registry;
}

}  // namespace

bool panelCtor::allows(std::string_view profile) const {
  return profiles.empty() || std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
}

bool panelCtor::visibleTo(access::Role role) const {
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

void registerPanel(int order, std::function<std::unique_ptr<Panel>(App&)> make, std::vector<Profile> profiles) {
  registerPanelFor(order, std::move(make), std::move(profiles), {access::Role::Admin});
}

void registerPanelFor(int order, std::function<std::unique_ptr<Panel>(App&)> make, std::vector<Profile> profiles,
                      std::vector<access::Role> roles) {
  Registry().push_back({order, std::move(make), std::move(profiles), std::move(roles)});
}

const std::vector<panelCtor>& panelRegistry() { return Registry(); }

void sortPanelRegistry() {
  std::stable_sort(Registry().begin(), Registry().end(),
                   [](const panelCtor& a, const panelCtor& b) { return a.order < b.order; });
}

void clearPanelRegistry() { Registry().clear(); }

std::unique_ptr<profileSet> buildProfilePanels(App& app, std::string_view profile) {
  auto set = std::make_unique<profileSet>();
  for (const panelCtor& c : Registry()) {
    if (!c.allows(profile)) continue;
    set->allPanels.push_back(c.make(app));
    set->allCtors.push_back(c);
  }
  return set;
}

}  // namespace quev::app
