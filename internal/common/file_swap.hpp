// Replacing a set of files by rename, each earlier file kept under a backup name until the whole
// set is in place, so a failure part-way can put every one of them back.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/error.hpp"

namespace quev::common {

// The rename call, replaceable so tests can make one fail.
using RenameFn = int (*)(const char* from, const char* to);

class FileSwap {
 public:
  explicit FileSwap(RenameFn rename = &std::rename) : rename_(rename) {}
  // Puts everything back unless Commit ran.
  ~FileSwap() { Rollback(); }
  FileSwap(const FileSwap&) = delete;
  FileSwap& operator=(const FileSwap&) = delete;

  // Renames from over to. A file already at to stays beside it under a backup name (a hard
  // link, else a copy) until Commit or Rollback.
  Status Place(const std::filesystem::path& from, const std::filesystem::path& to);
  // Keeps the placed files and removes the backups.
  void Commit();
  // Puts every placed file back as it was (its backup, or no file), last first, and removes
  // the backups. A backup that cannot be put back stays, so the earlier file is not lost.
  void Rollback();

 private:
  struct placed {
    std::filesystem::path target;
    std::optional<std::filesystem::path> backup;
    bool done = false;  // the new file is at target
  };
  RenameFn rename_;
  std::vector<placed> placed_;
};

}  // namespace quev::common
