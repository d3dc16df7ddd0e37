// What the menu bar holds for a role: menus, their items and what each does.
#pragma once

#include <string_view>
#include <vector>

#include "access/role.hpp"

namespace quev::app {

enum class menuAction {
  Separator,
  MachineConfig,
  Rescan,
  Logout,
  Login,
  Exit,
  Focus,
  Theme,     // the sub-menu of the two themes
  Language,  // the sub-menu of the language choices
  Fit,
  CheckUpdate,
  About,
};

struct menuItem {
  std::string_view key;  // text key; empty for a separator
  std::string_view shortcut;
  menuAction action;
};

struct menuPlan {
  std::string_view title;  // text key
  std::vector<menuItem> items;
};

// The menus in bar order.
std::vector<menuPlan> menusFor(access::Role role);

}  // namespace quev::app
