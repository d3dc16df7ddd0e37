// Stand-ins for the installer hand-off until its implementation is in the tree.
#include "app/update_install.hpp"

#include <system_error>

#include "config/config.hpp"

namespace quev::app {

common::Result<std::filesystem::path> executableDir() {
  const std::string prog = config::ProgramPath();
  if (prog.empty()) return common::Fail(common::Error("cannot find the running program file"));
  return std::filesystem::path(prog).parent_path();
}

bool portableAt(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(dir / kPortableMarker, ec));
}

bool isPortable() {
  auto dir = executableDir();
  return dir && portableAt(*dir);
}

common::Status launchInstaller(const installPackage&) { return common::Fail(common::Error("not built yet")); }
common::Status portableInstall(const installPackage&) { return common::Fail(common::Error("not built yet")); }
common::Status unzipTo(const std::filesystem::path&, const std::filesystem::path&) {
  return common::Fail(common::Error("not built yet"));
}

}  // namespace quev::app
