// Where a model's captures and golden board go by default.
#include "app/capture_dir.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "config/config.hpp"

namespace quev::app {

std::string defaultCaptureDir(const model::Scene* scene) {
  std::string name = scene && !scene->Info.ID.empty() ? scene->Info.ID : "capture";
  std::replace(name.begin(), name.end(), '/', '-');
  std::filesystem::path root;
  if (const char* env = std::getenv(kCapturesEnv); env && *env) {
    root = env;
  } else if (const std::string exe = config::ProgramPath(); !exe.empty()) {
    root = std::filesystem::path(exe).parent_path() / "captures";
  } else {
    root = "captures";
  }
  return (root / name).string();
}

}  // namespace quev::app
