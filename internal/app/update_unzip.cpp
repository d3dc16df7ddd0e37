// Unpacking a portable update's zip archive into the staging folder, refusing every entry that
// could land outside it or be anything but a plain file or folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/update_install.hpp"
#include "common/format.hpp"
#include "common/fsio.hpp"
#include "common/path.hpp"

namespace quev::app::detail {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBytes = size_t{1} << 20;

struct archiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct entryCloser {
  void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};

common::Error refused(const std::string& stored, std::string_view why = {}) {
  if (why.empty()) return common::Errorf("refusing to unpack {}", common::Quote(stored));
  return common::Errorf("refusing to unpack {} ({})", common::Quote(stored), why);
}

// The name an entry unpacks under, relative to the target: either separator, no "." and no
// resolvable ".."; empty when the stored name is absolute or still climbs out.
std::string safeName(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
  if (name.empty() || name.front() == '/' || drive) return {};
  std::string clean = common::CleanPath(name);
  if (clean == "." || clean.find("..") != std::string::npos) return {};
  return clean;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies one file entry to target; a file it could not finish is removed.
common::Status unpackFile(zip_t* za, zip_uint64_t i, const std::string& stored, const fs::path& target, bool exec,
                          std::vector<char>& buf) {
  zip_stat_t zs;
  zip_stat_init(&zs);
  if (zip_stat_index(za, i, 0, &zs) != 0) {
    return common::Fail(common::Errorf("{}: {}", common::Quote(stored), zip_strerror(za)));
  }
  std::unique_ptr<zip_file_t, entryCloser> zf(zip_fopen_index(za, i, 0));
  if (!zf) return common::Fail(common::Errorf("{}: {}", common::Quote(stored), zip_strerror(za)));
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return common::Fail(common::SystemError("create", target.string(), errno));
  auto fail = [&](common::Error e) {
    ::close(out);
    ::unlink(target.c_str());
    return common::Fail(std::move(e));
  };
  zip_uint64_t written = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
    if (n < 0) return fail(common::Errorf("{}: {}", common::Quote(stored), zip_file_strerror(zf.get())));
    if (n == 0) break;
    written += static_cast<zip_uint64_t>(n);
    if ((zs.valid & ZIP_STAT_SIZE) && written > zs.size) {
      return fail(common::Errorf("{}: longer than the {} bytes it declares", common::Quote(stored), zs.size));
    }
    if (!writeAll(out, buf.data(), static_cast<size_t>(n))) {
      return fail(common::SystemError("write", target.string(), errno));
    }
  }
  // Never a set-id or sticky bit, whatever the archive says.
  if (::fchmod(out, exec ? 0755 : 0644) != 0) return fail(common::SystemError("chmod", target.string(), errno));
  if (::close(out) != 0) {
    const int e = errno;
    ::unlink(target.c_str());
    return common::Fail(common::SystemError("close", target.string(), e));
  }
  return {};
}

}  // namespace

common::Status unzipFd(int fd, const fs::path& archive, const fs::path& dir) {
  int code = 0;
  std::unique_ptr<zip_t, archiveCloser> za(zip_fdopen(fd, ZIP_CHECKCONS, &code));
  if (!za) {
    ::close(fd);  // left to the caller when the open fails
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    common::Error e = common::Errorf("{}: {}", archive.string(), zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return common::Fail(std::move(e));
  }
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  if (count < 0) return common::Fail(common::Errorf("{}: {}", archive.string(), zip_strerror(za.get())));
  if (count > kMaxArchiveEntries) {
    return common::Fail(common::Errorf("{}: {} entries, more than the {} a program folder may hold", archive.string(),
                                       count, kMaxArchiveEntries));
  }
  std::unordered_set<std::string> seen;
  std::vector<char> buf(kCopyBytes);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* raw = zip_get_name(za.get(), i, ZIP_FL_ENC_RAW);
    if (raw == nullptr) return common::Fail(common::Errorf("{}: {}", archive.string(), zip_strerror(za.get())));
    const std::string stored = raw;
    const std::string name = safeName(stored);
    if (name.empty()) return common::Fail(refused(stored));

    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za.get(), i, 0, &opsys, &attributes) != 0) {
      return common::Fail(common::Errorf("{}: {}", common::Quote(stored), zip_strerror(za.get())));
    }
    const mode_t mode = opsys == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    bool folder = stored.back() == '/' || stored.back() == '\\';
    switch (mode & S_IFMT) {
      case S_IFLNK: return common::Fail(refused(stored, "symbolic link"));
      case S_IFCHR:
      case S_IFBLK:
      case S_IFIFO: return common::Fail(refused(stored, "device or pipe"));
      case S_IFSOCK: return common::Fail(refused(stored, "socket"));
      case S_IFDIR: folder = true; break;
      default: break;
    }
    if (!seen.insert(name).second) {
      return common::Fail(common::Errorf("{}: more than one entry named {}", archive.string(), common::Quote(name)));
    }

    const fs::path target = dir / name;
    if (folder) {
      if (auto st = common::MakeDirs(target); !st) return st;
      if (::chmod(target.c_str(), 0755) != 0) return common::Fail(common::SystemError("chmod", target.string(), errno));
      continue;
    }
    if (auto st = common::MakeDirs(target.parent_path()); !st) return st;
    if (auto st = unpackFile(za.get(), i, stored, target, (mode & 0111) != 0, buf); !st) return st;
  }
  return {};
}

}  // namespace quev::app::detail
