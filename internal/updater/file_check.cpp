// Checking a file against the size and SHA-256 a release names for it.
#include "updater/file_check.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/sha256.hpp"
#include "updater/http.hpp"

namespace quev::updater {

namespace {
common::Error SysError(std::string_view op, const std::filesystem::path& path) {
  const common::Error e = common::SystemError(op, path.string(), errno);
  return common::Wrapf(e, "updater: {}", e);
}
}  // namespace

common::Result<bool> FileMatches(int fd, const std::filesystem::path& path, int64_t size, std::string_view sha256) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return common::Fail(SysError("stat", path));
  if (!S_ISREG(st.st_mode) || st.st_size != size) return false;
  common::Sha256Stream digest;
  std::vector<uint8_t> buf(HttpClient::kChunkBytes);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return common::Fail(SysError("read", path));
    if (n == 0) break;
    digest.Update(buf.data(), static_cast<size_t>(n));
    at += n;
  }
  return common::HexLower(digest.Finish()) == sha256;
}

}  // namespace quev::updater
