// A fresh folder under the system's temporary folder (or under parent when given), removed with
// everything in it at the end of its scope unless released.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace quev::common {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "quev-test", const std::filesystem::path& parent = {}) {
    const std::filesystem::path under = parent.empty() ? std::filesystem::temp_directory_path() : parent;
    std::string tmpl = (under / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Keeps the folder past the scope and hands it over.
  std::filesystem::path Release() { return std::exchange(path_, {}); }

 private:
  std::filesystem::path path_;
};

}  // namespace quev::common
