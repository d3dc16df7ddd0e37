// The atomic file write of the capture formats.
#include "snap/atomic.hpp"

#include "common/fsio.hpp"

namespace quev::snap {

common::Status WriteFileAtomic(const std::filesystem::path& path, std::string_view data) {
  if (auto st = common::MakeDirs(path.parent_path()); !st) return st;
  return common::WriteFileAtomic(path, data);
}

}  // namespace quev::snap
