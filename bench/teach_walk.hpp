// The teach application of the self-test benchmarks: the walk's login installed once, the demo
// model's machine, and the headless frame driver at the screenshots' size.
#pragma once

#include <memory>
#include <vector>

#include "access/login.hpp"
#include "app/app.hpp"
#include "app/frame_driver.hpp"
#include "app/startup/startup.hpp"
#include "app/text.hpp"
#include "common/sha256.hpp"
#include "sample_machine.hpp"
#include "ui/fonts.hpp"

namespace quev::bench {

inline constexpr const char* kWalkPassword = "bench-walk";

struct headlessTeach {
  std::unique_ptr<app::App> a;
  std::unique_ptr<app::headlessFrames> d;
};

// No model is loaded yet.
inline headlessTeach NewHeadlessTeach() {
  static const bool started = [] {
    app::startup::StartUp();
    access::Credentials creds;
    creds.Admin = common::Sha256(kWalkPassword);
    access::InstallCredentials(creds);
    return true;
  }();
  (void)started;
  headlessTeach t;
  t.a = app::NewApp(SampleMachine(mkref::Size::Demo), "", "light", "teach");
  t.d = std::make_unique<app::headlessFrames>(*t.a, 1600, 1000, [] { ui::setupFonts(app::AllTexts()); });
  t.d->Window().title = app::WindowTitle(t.a->profile);
  t.d->Window().backBuffer = ui::RGBFrame{2, 2, std::vector<uint8_t>(12, 0)};
  return t;
}

}  // namespace quev::bench
