// What the capture tests share: a test folder holding the system's temporary folder and the
// captures folder, no camera program unless the test writes a fake one, and that fake.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/capture_dir.hpp"
#include "common/fsio.hpp"
#include "common/scoped_env.hpp"
#include "common/temp_dir.hpp"

namespace quev::app::studio::testing {

class captureEnv {
 public:
  captureEnv() {
    std::filesystem::create_directories(tmp());
    tmpEnv_.emplace("TMPDIR", tmp().string());
    capturesEnv_.emplace(kCapturesEnv, (dir.path() / "captures").string());
    cameraEnv_.emplace("QUEV_CAMERA_EXE", std::nullopt);
    // The system's tools, but no camera program on the search path.
    pathEnv_.emplace("PATH", "/usr/bin:/bin");
  }
  std::filesystem::path tmp() const { return dir.path() / "tmp"; }
  std::filesystem::path captures() const { return dir.path() / "captures"; }
  // The temporary folders of that prefix ("quev-snap-", "quev-studio-") now there.
  std::vector<std::filesystem::path> Temps(const std::string& prefix) const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(tmp()))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
  }
  // A camera program that records its arguments and makes its output folder ($4), then runs
  // body; QUEV_CAMERA_EXE names it.
  void Camera(const std::string& body) {
    const std::filesystem::path p = dir.path() / "camera";
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> " << argvFile().string()
                     << "; done\nmkdir -p \"$4\"\n" << body << "\n";
    std::filesystem::permissions(p, std::filesystem::perms(0755));
    cameraEnv_->Set(p.string());
  }
  void NoCamera() { cameraEnv_->Set(std::nullopt); }
  // The recorded arguments, one a line; empty when the camera never ran.
  std::string Argv() const {
    auto b = common::ReadFile(argvFile(), 1 << 16);
    return b ? std::string(b->begin(), b->end()) : std::string();
  }
  void ForgetArgv() const { std::filesystem::remove(argvFile()); }
  void SetCaptures(const std::optional<std::string>& v) { capturesEnv_->Set(v); }

  common::TempDir dir{"quev-capture-test"};

 private:
  std::filesystem::path argvFile() const { return dir.path() / "argv"; }
  std::optional<common::ScopedEnv> tmpEnv_, capturesEnv_, cameraEnv_, pathEnv_;
};

}  // namespace quev::app::studio::testing
