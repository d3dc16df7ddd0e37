// Replacing a set of files by rename with backups that a failure puts back.
#include "common/file_swap.hpp"

#include <unistd.h>

#include <cerrno>

#include "common/fsio.hpp"

namespace quev::common {

namespace fs = std::filesystem;

Status FileSwap::Place(const fs::path& from, const fs::path& to) {
  placed p{to, std::nullopt};
  const fs::path keepAs = to.parent_path() / TempFileName(to.filename().string() + ".", ".tmp");
  if (::link(to.c_str(), keepAs.c_str()) == 0) {
    p.backup = keepAs;
  } else if (errno != ENOENT) {
    std::error_code ec;
    if (!fs::copy_file(to, keepAs, ec)) {
      std::error_code ignore;
      fs::remove(keepAs, ignore);
      return Fail(Errorf("back up {}: {}", to.string(), ec.message()));
    }
    p.backup = keepAs;
  }
  const bool moved = rename_(from.c_str(), to.c_str()) == 0;
  const int err = errno;
  p.done = moved;
  placed_.push_back(std::move(p));
  if (!moved) return Fail(SystemError("rename", from.string(), err));
  return {};
}

void FileSwap::Commit() {
  for (const auto& p : placed_) {
    std::error_code ec;
    if (p.backup) fs::remove(*p.backup, ec);
  }
  placed_.clear();
}

void FileSwap::Rollback() {
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    std::error_code ec;
    if (it->done) {
      if (!it->backup) {
        fs::remove(it->target, ec);
      } else if (rename_(it->backup->c_str(), it->target.c_str()) == 0 ||
                 fs::copy_file(*it->backup, it->target, fs::copy_options::overwrite_existing, ec)) {
        it->done = false;
      }
    }
    if (it->backup && !it->done) fs::remove(*it->backup, ec);
  }
  placed_.clear();
}

}  // namespace quev::common
