// File reading, folder creation and atomic writes.
#include "common/fsio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>

#include "common/fd.hpp"
#include "common/parallel.hpp"

namespace quev::common {
namespace fs = std::filesystem;

namespace {

std::string RandomPart() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return std::to_string(gen() % 10000000000ULL);
}

}  // namespace

namespace {

// Files from this size on are read in blocks of kReadBlock bytes side by side.
constexpr size_t kParallelReadBytes = size_t{8} << 20;
constexpr size_t kReadBlock = size_t{1} << 20;

// Opened without blocking, so that a pipe under the name is refused at once.
Result<std::string> ReadOpened(const fs::path& path, uint64_t max_bytes,
                               const std::function<Status(const struct stat&)>* check) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return Fail(SystemError("open", path.string(), errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Fail(SystemError("stat", path.string(), errno));
  if (check != nullptr) {
    if (auto ok = (*check)(st); !ok) return Fail(ok.error());
  }
  // A pipe or device would block the reader or never end; a folder has nothing to read.
  if (!S_ISREG(st.st_mode)) return Fail(Errorf("read {}: not a regular file", path.string()));
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    return Fail(Errorf("read {}: file too large ({} bytes, limit {})", path.string(), st.st_size, max_bytes));
  }
  // The size the file has now is read straight into the result, a large file in blocks side by
  // side (one thread copies from the page cache at a fraction of the memory's speed); a file
  // that grows meanwhile goes on through the buffer below.
  std::string out;
  std::atomic<int> err = 0;
  std::atomic<bool> shortRead = false;
  const size_t size = static_cast<size_t>(st.st_size);
  out.resize_and_overwrite(size, [&](char* p, size_t n) {
    const int64_t blocks = n >= kParallelReadBytes ? static_cast<int64_t>((n + kReadBlock - 1) / kReadBlock) : 1;
    ParallelRows(blocks, [&](int64_t b0, int64_t b1) {
      const size_t from = static_cast<size_t>(b0) * kReadBlock;
      const size_t to = blocks == 1 ? n : std::min(n, static_cast<size_t>(b1) * kReadBlock);
      for (size_t got = from; got < to;) {
        const ssize_t r = ::pread(fd.get(), p + got, to - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) err = errno;
        if (r <= 0) {
          shortRead = true;
          return;
        }
        got += static_cast<size_t>(r);
      }
    });
    return shortRead ? size_t{0} : n;
  });
  if (err != 0) return Fail(SystemError("read", path.string(), err));
  // It shrank meanwhile: read it again from its start, as it now is.
  if (size > 0 && ::lseek(fd.get(), shortRead ? 0 : static_cast<off_t>(size), SEEK_SET) < 0)
    return Fail(SystemError("seek", path.string(), errno));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(SystemError("read", path.string(), errno));
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > max_bytes) {
      return Fail(Errorf("read {}: file too large (limit {} bytes)", path.string(), max_bytes));
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace

Result<std::string> ReadFile(const fs::path& path, uint64_t max_bytes) {
  return ReadOpened(path, max_bytes, nullptr);
}

Result<std::string> ReadFile(const fs::path& path, uint64_t max_bytes,
                             const std::function<Status(const struct stat&)>& check) {
  return ReadOpened(path, max_bytes, &check);
}

Status MakeDirs(const fs::path& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return {};
  fs::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir) {
    if (auto st = MakeDirs(parent); !st) return st;
  }
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    return Fail(SystemError("mkdir", dir.string(), errno));
  }
  if (!fs::is_directory(dir, ec)) return Fail(Errorf("mkdir {}: not a directory", dir.string()));
  return {};
}

std::string TempFileName(std::string_view prefix, std::string_view suffix) {
  return std::string(prefix) + RandomPart() + std::string(suffix);
}

Result<fs::path> WriteTempFile(const fs::path& dir_in, std::string_view data, std::string_view prefix,
                               std::string_view suffix) {
  fs::path dir = dir_in.empty() ? fs::path(".") : dir_in;
  fs::path tmp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    tmp = dir / TempFileName(prefix, suffix);
    raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (raw < 0 && errno != EEXIST) return Fail(SystemError("create", tmp.string(), errno));
  }
  if (raw < 0) return Fail(Errorf("create temporary in {}: too many attempts", dir.string()));
  Fd fd(raw);
  auto cleanup = [&](Error e) {
    fd.Close();
    ::unlink(tmp.c_str());
    return Fail(std::move(e));
  };
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd.get(), data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return cleanup(SystemError("write", tmp.string(), errno));
    }
    off += static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return cleanup(SystemError("sync", tmp.string(), errno));
  if (fd.Close() != 0) return cleanup(SystemError("close", tmp.string(), errno));
  return tmp;
}

Status WriteFileAtomic(const fs::path& target, std::string_view data, std::string_view temp_prefix,
                       std::string_view temp_suffix) {
  auto tmp = WriteTempFile(target.parent_path(), data, temp_prefix, temp_suffix);
  if (!tmp) return Fail(tmp.error());
  if (::rename(tmp->c_str(), target.c_str()) != 0) {
    Error e = SystemError("rename", target.string(), errno);
    ::unlink(tmp->c_str());
    return Fail(std::move(e));
  }
  return {};
}

Status WriteFileAtomic(const fs::path& target, std::string_view data) {
  return WriteFileAtomic(target, data, target.filename().string() + ".", ".tmp");
}

}  // namespace quev::common
