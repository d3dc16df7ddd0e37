// Swapping a staged portable package into the program folder, file by file, with every replaced
// file kept until all are placed so that a failure leaves the old installation as it was.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/update_install.hpp"
#include "common/file_swap.hpp"

namespace quev::app::detail {

namespace fs = std::filesystem;

common::Status swapInto(const fs::path& staged, const fs::path& programDir, common::RenameFn rename) {
  // The staged tree is listed before anything moves out of it.
  struct item {
    fs::path rel;
    bool folder;
  };
  std::vector<item> items;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    if (!fs::is_directory(st) && !fs::is_regular_file(st)) {
      return common::Fail(common::Errorf("{}: not a file or folder", it->path().string()));
    }
    items.push_back({it->path().lexically_relative(staged), fs::is_directory(st)});
  }
  if (ec) return common::Fail(common::Errorf("list {}: {}", staged.string(), ec.message()));
  // Parents before their children, and the same order on every file system.
  std::sort(items.begin(), items.end(), [](const item& a, const item& b) { return a.rel < b.rel; });

  common::FileSwap swap(rename);
  std::vector<fs::path> made;  // folders the swap added, parents first
  auto undo = [&](common::Error e) {
    swap.Rollback();
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      std::error_code ignore;
      fs::remove(*it, ignore);
    }
    return common::Fail(std::move(e));
  };
  for (const auto& [rel, folder] : items) {
    const fs::path target = programDir / rel;
    if (folder) {
      const fs::file_status st = fs::symlink_status(target, ec);
      if (fs::is_directory(st)) continue;
      if (fs::exists(st)) return undo(common::Errorf("{}: not a folder", target.string()));
      if (::mkdir(target.c_str(), 0755) != 0) return undo(common::SystemError("mkdir", target.string(), errno));
      made.push_back(target);
      ::chmod(target.c_str(), 0755);
      continue;
    }
    if (fs::is_directory(fs::symlink_status(target, ec))) {
      return undo(common::Errorf("{}: a folder where the update has a file", target.string()));
    }
    if (auto st = swap.Place(staged / rel, target); !st) return undo(st.error());
  }
  swap.Commit();
  return {};
}

}  // namespace quev::app::detail
