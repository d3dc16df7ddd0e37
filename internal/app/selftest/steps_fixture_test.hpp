// A headless teach or studio program on a sample machine with synchronous jobs, walking the
// catalogue's bound steps, and the line the driver records for one check on a built state.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_fixture_test.hpp"
#include "app/frame_driver.hpp"
#include "app/selftest.hpp"
#include "app/selftest/walk_frames_test.hpp"
#include "app/selftest/page_prelude.hpp"
#include "app/startup/startup.hpp"
#include "common/temp_dir.hpp"

namespace quev::app::selftest {

using defect::DefectPanel;

class StepsTest : public ::testing::Test {
 protected:
  void SetUp() override { startup::StartUp(); }
  void TearDown() override {
    app.reset();
    startup::StartUp();
  }
  // The catalogue's bound steps with these names, on the sample of size S, writing into out.
  template <mkref::Size S>
  Selftest& Start(const std::set<std::string>& names, const std::string& outDir = "",
                  const std::string& profile = "teach") {
    if (!app) {
      app = NewApp(config::Default(testing::SampleMachineOf<S>()), "", "light", profile, Jobs::Mode::Synchronous);
      frames = WalkFrames(*app, profile);
      app->LoadModel(0);
    }
    app->selftest = NewSelftest(*app, outDir.empty() ? out.path().string() : outDir);
    Selftest& st = *app->selftest;
    std::erase_if(st.steps, [&](const selftestStep& s) { return !names.contains(s.name); });
    st.stdOut = &sink;
    st.errOut = &sink;
    return st;
  }
  void Run() { RunWalk(*app, *frames); }
  // A bound step alone, its enter replaced by build: the errors the driver records for its check
  // on that state.
  std::vector<std::string> Recorded(const selftestStep& bound, const std::function<void(DefectPanel&)>& build) {
    selftestStep s = bound;
    s.shot.clear();
    s.enter = [build](App& a) {
      if (DefectPanel* p = defectPage(a)) build(*p);
    };
    app->selftest = NewSelftest(*app, out.path().string(), {s});
    app->selftest->stdOut = &sink;
    Run();
    return app->selftest->errors;
  }
  DefectPanel& Page() { return *defectPage(*app); }

  std::unique_ptr<App> app;
  std::unique_ptr<headlessFrames> frames;
  common::TempDir out{"quev-walk"};
  std::ostringstream sink;
};

// A bash script standing in for the camera program.
inline std::filesystem::path FakeCamera(const std::filesystem::path& dir, const std::string& name,
                                        const std::string& body) {
  const std::filesystem::path file = dir / name;
  std::ofstream(file) << "#!/bin/bash\n" << body << "\n";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

// The camera program's arguments hold "-out DIR"; a wrapper finds DIR with this line.
inline constexpr const char* kCameraOutArg =
    "out=\"\"; prev=\"\"; for a in \"$@\"; do [ \"$prev\" = -out ] && out=\"$a\"; prev=\"$a\"; done\n";

// Sets a variable for one scope; the process's own value comes back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* v = ::getenv(name)) old_ = v;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace quev::app::selftest
