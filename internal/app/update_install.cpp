// Handing a downloaded release over: the installer is started detached, a portable folder's
// archive is unpacked and swapped in. Each checks the package against the release first.
#include "app/update_install.hpp"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/fd.hpp"
#include "common/fsio.hpp"
#include "common/process.hpp"
#include "config/config.hpp"
#include "updater/file_check.hpp"

namespace quev::app {

namespace fs = std::filesystem;

namespace {

// The teach program, which a portable update starts whichever window program ran it.
constexpr const char* kTeachProgram = "dorvane";

struct hooks {
  fs::path dir;
  detail::Starter start;
};
hooks& testHooks() {
  static hooks h;
  return h;
}

const detail::Starter& starter() {
  static const detail::Starter real = &detail::startDetached;
  return testHooks().start ? testHooks().start : real;
}

// Opens the package and checks it against the release, removing it when it no longer matches:
// what is used afterwards is the descriptor checked here.
common::Result<int> openVerified(const installPackage& pkg) {
  common::Fd fd(::open(pkg.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return common::Fail(common::SystemError("open", pkg.path.string(), errno));
  auto ok = updater::FileMatches(fd.get(), pkg.path, pkg.size, pkg.sha256);
  if (!ok) return common::Fail(ok.error());
  if (!*ok) {
    ::unlink(pkg.path.c_str());
    return common::Fail(
        common::Error("the downloaded package no longer matches the release (size or sha256), removed"));
  }
  return fd.Release();
}

// The staged teach program must be a regular file this system can run.
common::Status checkTeachProgram(const fs::path& file) {
  common::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return common::Fail(common::SystemError("open", file.string(), errno));
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return common::Fail(common::SystemError("stat", file.string(), errno));
  if (!S_ISREG(st.st_mode)) return common::Fail(common::Errorf("{}: not a regular file", file.string()));
  auto runs = detail::runsHere(fd.get(), file);
  if (!runs) return common::Fail(runs.error());
  if (!*runs || (st.st_mode & S_IXUSR) == 0) {
    return common::Fail(common::Errorf("{}: not a program this system can run", file.string()));
  }
  return {};
}

}  // namespace

common::Result<fs::path> executableDir() {
  if (!testHooks().dir.empty()) return testHooks().dir;
  const std::string self = config::ProgramPath();
  if (self.empty()) return common::Fail(common::Error("cannot find the running program's file"));
  return fs::path(self).parent_path();
}

bool portableAt(const fs::path& dir) {
  struct stat st{};
  return ::lstat((dir / kPortableMarker).c_str(), &st) == 0;
}

bool isPortable() {
  auto dir = executableDir();
  return dir && portableAt(*dir);
}

common::Status launchInstaller(const installPackage& pkg) { return detail::launchInstallerWith(pkg, starter()); }

common::Status portableInstall(const installPackage& pkg) {
  auto dir = executableDir();
  if (!dir) return common::Fail(dir.error());
  return detail::portableInstallAt(pkg, *dir, starter());
}

common::Status unzipTo(const fs::path& archive, const fs::path& dir) {
  // Without blocking, so a pipe under the name cannot stall the caller before it is refused.
  common::Fd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return common::Fail(common::SystemError("open", archive.string(), errno));
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return common::Fail(common::SystemError("stat", archive.string(), errno));
  if (!S_ISREG(st.st_mode)) return common::Fail(common::Errorf("{}: not a regular file", archive.string()));
  return detail::unzipFd(fd.Release(), archive, dir);
}

namespace detail {

common::Status startDetached(const std::vector<std::string>& argv) {
  auto pid = common::SpawnDetached(argv);
  if (!pid) return common::Fail(pid.error());
  return {};
}

void setTestHooks(fs::path dir, Starter start) { testHooks() = {std::move(dir), std::move(start)}; }

common::Result<bool> runsHere(int fd, const fs::path& path) {
  unsigned char head[sizeof(Elf64_Ehdr)] = {};
  ssize_t n;
  do {
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return common::Fail(common::SystemError("read", path.string(), errno));
  if (static_cast<size_t>(n) < sizeof head) return false;
  const uint16_t machine = static_cast<uint16_t>(head[18] | (head[19] << 8));
  return head[EI_MAG0] == ELFMAG0 && head[EI_MAG1] == ELFMAG1 && head[EI_MAG2] == ELFMAG2 &&
         head[EI_MAG3] == ELFMAG3 && head[EI_CLASS] == ELFCLASS64 && head[EI_DATA] == ELFDATA2LSB &&
         machine == EM_X86_64;
}

common::Status launchInstallerWith(const installPackage& pkg, const Starter& start) {
  std::error_code ec;
  const fs::path abs = fs::absolute(pkg.path, ec);
  if (ec) return common::Fail(common::Errorf("{}: {}", pkg.path.string(), ec.message()));
  const std::string name = abs.filename().string();
  installPackage at = pkg;
  at.path = abs;
  auto fd = openVerified(at);
  if (!fd) return common::Fail(fd.error());
  common::Fd file(*fd);
  auto runs = runsHere(file.get(), abs);
  if (!runs) return common::Fail(runs.error());
  if (!*runs) return common::Fail(common::Errorf("starting {}: not a program this system can run", name));
  if (::fchmod(file.get(), 0755) != 0) {
    const common::Error e = common::SystemError("chmod", abs.string(), errno);
    return common::Fail(common::Wrapf(e, "starting {}: {}", name, e));
  }
  if (auto st = start({abs.string(), "-silent", "-dir", abs.parent_path().string(), "-launch"}); !st) {
    return common::Fail(common::Wrapf(st.error(), "starting {}: {}", name, st.error()));
  }
  return {};
}

common::Status portableInstallAt(const installPackage& pkg, const fs::path& programDir, const Starter& start,
                                 common::RenameFn rename) {
  auto fd = openVerified(pkg);
  if (!fd) return common::Fail(fd.error());
  common::Fd archive(*fd);

  const fs::path staged = programDir / "updates" / "staged";
  std::error_code ec;
  fs::remove_all(staged, ec);
  if (ec) return common::Fail(common::Errorf("remove {}: {}", staged.string(), ec.message()));
  if (auto st = common::MakeDirs(staged); !st) return st;
  if (auto st = unzipFd(archive.Release(), pkg.path, staged); !st) {
    return common::Fail(common::Wrapf(st.error(), "unpacking the update: {}", st.error()));
  }
  if (auto st = checkTeachProgram(staged / kTeachProgram); !st) {
    return common::Fail(common::Wrapf(st.error(), "the update package has no {}: {}", kTeachProgram, st.error()));
  }
  auto swapped = swapInto(staged, programDir, rename);
  fs::remove_all(staged, ec);
  if (!swapped) return common::Fail(common::Wrapf(swapped.error(), "replacing the program files: {}", swapped.error()));
  if (auto st = start({(programDir / kTeachProgram).string()}); !st) {
    return common::Fail(common::Wrapf(st.error(), "starting the teach program: {}", st.error()));
  }
  return {};
}

}  // namespace detail

}  // namespace quev::app
