// The folder a teaching session and its parameter file go to, and the explicit inspection.
#include <filesystem>
#include <system_error>

#include "app/app.hpp"
#include "app/capture_dir.hpp"
#include "app/defect/defect_panel.hpp"
#include "common/utf8.hpp"

namespace quev::app::defect {

std::string DefectPanel::sessionDir() const {
  std::string dir(common::Trim(snapSrc.path));
  if (dir.empty()) return defaultCaptureDir(a.Scene.get());
  std::error_code ec;
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) return std::filesystem::path(dir).parent_path().string();
  return dir;
}

void DefectPanel::requestInspect() { RunInspect(); }

}  // namespace quev::app::defect
