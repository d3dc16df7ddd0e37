// Roles, the login state and logging in and out.
#include "app/app.hpp"
#include "access/login.hpp"

namespace quev::app {

void App::SetRole(access::Role r) {
  deactivateActive();
  role = r;
  rebuildVisible();
  tab = 0;
  hint.clear();
  if (r != access::Role::Admin) cfgDlg.forget();
  if (r != access::Role::None) loginLocked = false;
  if (Scene && !panels.empty()) panels.front()->Activate();
}

void App::Lock() {
  SetRole(access::Role::None);
  loginLocked = true;
  loginOpen = true;
}

void App::OpenLogin() {
  loginOpen = true;
  loginErr.clear();
}

bool App::TryLogin(const std::string& user, const std::string& password) {
  const access::Login l = access::Authenticate(user, password);
  // A wrong password, and in the studio any role but the administrator's.
  if (!l.ok || (profile == kStudio && l.role != access::Role::Admin)) {
    loginErr = "login.failed";
    loginPass.clear();
    return false;
  }
  SetRole(l.role);
  loginOpen = false;
  loginLocked = false;
  loginErr.clear();
  loginUser.clear();
  loginPass.clear();
  if (!pendingProfile.empty()) SwitchProfile(Profile(pendingProfile));
  return true;
}

void App::Logout() {
  if (profile == kStudio) {
    Lock();
  } else {
    SetRole(access::Role::Operator);
  }
}

}  // namespace quev::app
