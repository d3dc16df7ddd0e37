// A headless walk of chosen catalogue steps on the real pages of a sample machine, with
// synchronous jobs, and a way to build one faulty state into a step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_fixture_test.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"
#include "app/selftest/walk_frames_test.hpp"
#include "app/startup/startup.hpp"
#include "common/temp_dir.hpp"

namespace quev::app::selftest::testing {

template <mkref::Size S>
class StepWalk : public ::testing::Test {
 protected:
  void SetUp() override { startup::StartUp(); }
  void TearDown() override {
    app.reset();
    frames.reset();
    startup::StartUp();  // the tables and language a walk changed
  }
  // The catalogue's steps of the profile with these names, in catalogue order, bound to the families.
  Selftest& Start(const std::string& profile, const std::set<std::string>& names) {
    frames.reset();
    app = NewApp(config::Default(app::testing::SampleMachineOf<S>()), "", "light", profile, Jobs::Mode::Synchronous);
    frames = WalkFrames(*app, profile);
    app->LoadModel(0);
    app->selftest = NewSelftest(*app, out.path().string());
    Selftest& st = *app->selftest;
    std::erase_if(st.steps, [&](const selftestStep& s) { return !names.contains(s.name); });
    st.stdOut = &sink;
    return st;
  }
  void Run() { RunWalk(*app, *frames); }
  // The step of that name; the walk's own when absent (a test's typo fails loudly).
  static selftestStep& StepOf(Selftest& st, std::string_view name) {
    for (selftestStep& s : st.steps)
      if (s.name == name) return s;
    ADD_FAILURE() << "no step " << name;
    return st.steps.front();
  }
  // Runs f after the step's own enter action.
  static void AfterEnter(Selftest& st, std::string_view name, std::function<void(App&)> f) {
    selftestStep& s = StepOf(st, name);
    s.enter = [e = s.enter, f = std::move(f)](App& a) {
      if (e) e(a);
      f(a);
    };
  }
  // Runs f right before the step's check.
  static void BeforeCheck(Selftest& st, std::string_view name, std::function<void(Selftest&)> f) {
    selftestStep& s = StepOf(st, name);
    s.check = [c = s.check, f = std::move(f)](Selftest& t) {
      f(t);
      return c(t);
    };
  }

  std::unique_ptr<App> app;
  std::unique_ptr<headlessFrames> frames;
  common::TempDir out{"quev-steps"};
  std::ostringstream sink;
};

}  // namespace quev::app::selftest::testing
