// Installing a downloaded release: the installer hand-off, or the in-place swap of a portable
// program folder. Both check the package against the release again right before they use it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/file_swap.hpp"

namespace quev::app {

// Anything of this name in the program folder marks a portable copy; its content is not read.
inline constexpr std::string_view kPortableMarker = "portable.txt";
// The release platforms the update asks for: an installed copy takes an installer program, a
// portable one a zip archive of the program folder.
inline constexpr std::string_view kInstalledPlatform = "linux-x64";
inline constexpr std::string_view kPortablePlatform = "linux-x64-portable";
// More entries than a program folder ever holds: such an archive is refused before unpacking.
inline constexpr int64_t kMaxArchiveEntries = 50000;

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

namespace detail {

// Starts a program detached from its argument vector; tests record the vector instead.
using Starter = std::function<common::Status(const std::vector<std::string>& argv)>;
// The real start: in a session of its own, reaped by a waiter thread.
common::Status startDetached(const std::vector<std::string>& argv);
// For tests: executableDir reports dir and the installs start through start; an empty dir or
// start puts the real one back.
void setTestHooks(std::filesystem::path dir, Starter start);

// launchInstaller and portableInstall with the program folder, the start and the rename given.
common::Status launchInstallerWith(const installPackage& pkg, const Starter& start);
common::Status portableInstallAt(const installPackage& pkg, const std::filesystem::path& programDir,
                                 const Starter& start, common::RenameFn rename = &std::rename);

// unzipTo of the archive open on fd, which it takes over; archive names it in errors.
common::Status unzipFd(int fd, const std::filesystem::path& archive, const std::filesystem::path& dir);

// Moves every file of staged over its counterpart in programDir, making missing folders; files
// programDir holds beyond them stay. On failure everything is put back as it was.
common::Status swapInto(const std::filesystem::path& staged, const std::filesystem::path& programDir,
                        common::RenameFn rename);

// True when the open file starts as a 64-bit little-endian x86-64 ELF program.
common::Result<bool> runsHere(int fd, const std::filesystem::path& path);

}  // namespace detail

}  // namespace quev::app
