// Stand-ins for the caption, the login, profile and configuration dialogs, the update check and
// the self-test driver until their own files arrive: each goes when its real one lands.
#include "app/app.hpp"
#include "app/profile.hpp"
#include "imgui.h"
#include "ui/primitives.hpp"
#include "ui/units.hpp"

namespace quev::app {

void App::enableChrome() {
  chromeOn = true;
  if (be) be->SetDecorated(false);
}

float App::captionHeight() const { return chromeOn ? ui::sc(22) : 0; }

// The bare title bar, without its buttons, moving or resizing.
void App::drawCaption(float x, float y, float w, float h) {
  ui::Caption(ImGui::GetForegroundDrawList(), ImVec2(x, y), ImVec2(x + w, y + h), WindowTitle(profile), true);
}

void App::handleResizeEdges(float, float, float, float) {}

void App::drawLogin() { loginOpen = false; }

void App::drawProfileSwitch() {}

void App::drawProfilePicker() { pickProfile = false; }

void App::OpenConfigDialog() {
  if (role == access::Role::Admin) cfgDlg.needOpen = true;
}

void App::drawConfigDialog() { cfgDlg.needOpen = false; }

void App::setupUpdate(const std::string&) {}
void App::tickUpdate() {}
void App::openUpdateDialog() {}
void App::drawUpdateDialog() {}

namespace {

// Closes the window on its third step, so a self-test run ends as the real walk would.
class pendingSelftest final : public Selftest {
 public:
  explicit pendingSelftest(App& a) : app_(a) {}
  void Step() override {
    if (++steps_ >= 3 && app_.be) app_.be->RequestClose();
  }
  void AfterRender() override {}

 private:
  App& app_;
  int steps_ = 0;
};

}  // namespace

std::unique_ptr<Selftest> NewSelftest(App& a, const std::string&) { return std::make_unique<pendingSelftest>(a); }

}  // namespace quev::app
