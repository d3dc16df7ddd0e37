// The menus each role sees.
#include "app/menus.hpp"

namespace quev::app {

std::vector<menuPlan> menusFor(access::Role role) {
  const bool admin = role == access::Role::Admin, op = role == access::Role::Operator;
  constexpr menuItem sep{"", "", menuAction::Separator};
  std::vector<menuPlan> out;

  menuPlan file{"menu.file", {}};
  if (admin) {
    file.items = {{"menu.machineConfig", "", menuAction::MachineConfig},
                  {"menu.rescan", "", menuAction::Rescan},
                  sep,
                  {"menu.logout", "", menuAction::Logout},
                  sep};
  } else if (op) {
    file.items = {{"menu.login", "", menuAction::Login}, sep};
  }
  file.items.push_back({"menu.exit", "Alt+F4", menuAction::Exit});
  out.push_back(std::move(file));

  if (admin || op) {
    menuPlan view{"menu.view", {}};
    if (admin) view.items = {{"menu.focus", "F11", menuAction::Focus}, sep, {"menu.theme", "", menuAction::Theme}};
    view.items.push_back({"menu.lang", "", menuAction::Language});
    view.items.push_back(sep);
    view.items.push_back({"menu.fit", "", menuAction::Fit});
    out.push_back(std::move(view));
  }

  out.push_back({"menu.help", {{"menu.checkUpdate", "", menuAction::CheckUpdate}, sep, {"menu.about", "", menuAction::About}}});
  return out;
}

}  // namespace quev::app
