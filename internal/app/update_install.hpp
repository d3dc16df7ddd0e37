// Installing a downloaded release: the installer hand-off, or the in-place swap of a portable
// program folder. Both check the package against the release again right before they use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::app {

// Anything of this name in the program folder marks a portable copy; its content is not read.
inline constexpr std::string_view kPortableMarker = "portable.txt";

// The downloaded file and what the verified release says it must be.
struct installPackage {
  std::filesystem::path path;
  int64_t size = 0;
  std::string sha256;  // lower-case hex, as the manifest carries it
};

// The folder of the running program file.
common::Result<std::filesystem::path> executableDir();
// True when an entry named portable.txt exists in dir.
bool portableAt(const std::filesystem::path& dir);
// True when executableDir succeeds and portableAt of it is true; false on any error.
bool isPortable();

// Starts the installer detached; returns once it runs.
common::Status launchInstaller(const installPackage& pkg);
// Unpacks the archive beside the program and swaps the program folder's files for it; the
// teach program of the folder is started afterwards.
common::Status portableInstall(const installPackage& pkg);
// Unpacks the archive into dir, refusing entries that would land outside it.
common::Status unzipTo(const std::filesystem::path& archive, const std::filesystem::path& dir);

}  // namespace quev::app
