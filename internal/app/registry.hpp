// The page registry: which pages exist in which profile and which roles see them.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "access/role.hpp"
#include "app/panel.hpp"
#include "app/profile.hpp"

namespace quev::app {

class App;

struct panelCtor {
  int order = 0;  // lower comes first
  std::function<std::unique_ptr<Panel>(App&)> make;
  std::vector<Profile> profiles;    // empty: every profile
  std::vector<access::Role> roles;  // exactly these roles see the page; empty: nobody

  bool allows(std::string_view profile) const;
  bool visibleTo(access::Role role) const;
};

// Start-up only, before NewApp: pages seen by administrators only, or by the listed roles.
void registerPanel(int order, std::function<std::unique_ptr<Panel>(App&)> make, std::vector<Profile> profiles);
void registerPanelFor(int order, std::function<std::unique_ptr<Panel>(App&)> make, std::vector<Profile> profiles,
                      std::vector<access::Role> roles);

// The registry in registration order until sortPanelRegistry, then in page order.
const std::vector<panelCtor>& panelRegistry();
// Stable by order: equal orders keep their registration order.
void sortPanelRegistry();
// Empties the registry, so that a start-up sequence can run again (tests).
void clearPanelRegistry();

// The pages of one profile, made once and kept for the run.
struct profileSet {
  std::vector<std::unique_ptr<Panel>> allPanels;  // registry order
  std::vector<panelCtor> allCtors;                // index for index
};

// Makes every registered page the profile allows, in registry order.
std::unique_ptr<profileSet> buildProfilePanels(App& app, std::string_view profile);

}  // namespace quev::app
