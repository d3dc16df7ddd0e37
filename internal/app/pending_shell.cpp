// Stand-ins for the update check and the self-test driver until their own files arrive: each
// goes when its real one lands.
#include "app/app.hpp"

namespace quev::app {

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
