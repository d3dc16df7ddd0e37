// Downloading a package into a partial file that resumes across interruptions and takes the
// final name only once its size and SHA-256 match the manifest.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/fsio.hpp"
#include "updater/client.hpp"
#include "updater/file_check.hpp"

namespace quev::updater {
namespace {

namespace fs = std::filesystem;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the failure.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

common::Error SysError(std::string_view op, const fs::path& path) {
  const common::Error e = common::SystemError(op, path.string(), errno);
  return common::Wrapf(e, "updater: {}", e);
}

// True when the file exists with exactly size bytes whose SHA-256 is sha256; a missing file is
// no match.
common::Result<bool> FileMatches(const fs::path& path, int64_t size, std::string_view sha256) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return false;
    return common::Fail(SysError("open", path));
  }
  return updater::FileMatches(fd.get(), path, size, sha256);
}

// The length of the file, 0 when it does not exist.
common::Result<int64_t> HeldBytes(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return 0;
    return common::Fail(SysError("stat", path));
  }
  return static_cast<int64_t>(st.st_size);
}

common::Status RemoveFile(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return common::Fail(SysError("remove", path));
  return {};
}

bool WriteAt(int fd, const char* data, size_t size, int64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

common::Status Client::Download(const common::Context& ctx, const Update& u, const fs::path& dst,
                                const Progress& progress) const {
  using common::Fail;
  const Manifest& m = u;
  auto done = FileMatches(dst, m.Size, m.SHA256);
  if (!done) return Fail(done.error());
  if (*done) return {};

  const fs::path part = dst.string() + ".part";
  auto held = HeldBytes(part);
  if (!held) return Fail(held.error());
  int64_t n = *held;
  if (n > m.Size) {
    if (auto st = RemoveFile(part); !st) return st;
    n = 0;
  }
  if (dst.has_parent_path()) {
    if (auto st = common::MakeDirs(dst.parent_path()); !st) return st;
  }
  if (n > 0 && progress) progress(n, m.Size);

  Fd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (fd.get() < 0) return Fail(SysError("open", part));
  if (n == m.Size) {
    if (::ftruncate(fd.get(), static_cast<off_t>(n)) != 0) return Fail(SysError("truncate", part));
  } else if (auto st = Fetch(ctx, m, part, fd.get(), n, progress); !st) {
    if (st.error().Is(errPackageMismatch)) {
      fd.Close();
      ::unlink(part.c_str());
    }
    return st;
  }
  if (::fsync(fd.get()) != 0) return Fail(SysError("sync", part));
  if (fd.Close() != 0) return Fail(SysError("close", part));

  auto ok = FileMatches(part, m.Size, m.SHA256);
  if (!ok) return Fail(ok.error());
  if (!*ok) {
    if (auto st = RemoveFile(part); !st) return st;
    return Fail(common::Errorf("updater: {} did not match the manifest (size or sha256), removed",
                               part.filename().string()));
  }
  if (::rename(part.c_str(), dst.c_str()) != 0) return Fail(SysError("rename", part));
  return {};
}

common::Status Client::Fetch(const common::Context& ctx, const Manifest& m, const fs::path& part, int fd,
                             int64_t& n, const Progress& progress) const {
  using common::Fail;
  HttpClient::Request req{fmt::format("{}/v1/apps/{}/{}/releases/{}/download", base_, app_, platform_, m.VersionCode),
                          {}};
  if (n > 0) {
    req.headers.emplace_back("Range", fmt::format("bytes={}-", n));
    req.headers.emplace_back("If-Range", "\"" + m.SHA256 + "\"");
  }
  std::optional<common::Error> failed;  // why the sink ended the exchange
  HttpClient::Sink sink{
      [&](int status) {
        if (status == 200) {
          // The whole package follows: start again from its first byte.
          if (::ftruncate(fd, 0) != 0) {
            failed = SysError("truncate", part);
            return false;
          }
          n = 0;
          return true;
        }
        if (status == 206) return true;
        failed = common::Errorf("updater: download answered HTTP {}", status);
        return false;
      },
      [&](const char* data, size_t size) {
        // A piece that would cross the announced size is refused whole: no byte past it is written.
        if (static_cast<int64_t>(size) > m.Size - n) {
          const common::Error cause(errPackageMismatch);
          failed = common::Wrapf(cause, "{}: the server sent more than the {} bytes it announced", cause, m.Size);
          return false;
        }
        if (!WriteAt(fd, data, size, n)) {
          failed = SysError("write", part);
          return false;
        }
        n += static_cast<int64_t>(size);
        if (progress) progress(n, m.Size);
        return true;
      },
  };
  auto got = hc_.Get(ctx, req, sink);
  if (failed) return Fail(*failed);
  if (!got) {
    const auto& f = got.error();
    if (!f.after_status) return Fail(common::Wrapf(f.cause, "updater: download failed: {}", f.cause));
    return Fail(common::Wrapf(f.cause, "updater: download interrupted at {} of {} bytes: {}", n, m.Size, f.cause));
  }
  if (n != m.Size) return Fail(common::Errorf("updater: download ends at {} of {} bytes", n, m.Size));
  return {};
}

}  // namespace quev::updater
