// Parsing, loading and atomically saving the configuration file.
#include <filesystem>

#include "common/fsio.hpp"
#include "config/config.hpp"

namespace quev::config {
namespace fs = std::filesystem;

common::Result<Config> Parse(std::string_view text) {
  Config cfg;
  if (std::string err = detail::ParseText(text, cfg); !err.empty()) return common::Fail(common::Error(err));
  return cfg;
}

common::Result<Config> Load(const std::string& path) {
  auto data = common::ReadFile(path, kMaxFileBytes);
  if (!data) return common::Fail(data.error());
  auto cfg = Parse(*data);
  if (!cfg) return common::Fail(common::Wrapf(cfg.error(), "{}: {}", path, cfg.error()));
  std::string dir = fs::path(path).parent_path().string();
  cfg->BaseDir = dir.empty() ? "." : dir;
  return cfg;
}

common::Status Save(const Config& cfg, const std::string& path) {
  fs::path dir = fs::path(path).parent_path();
  if (!dir.empty() && dir != ".") {
    if (auto st = common::MakeDirs(dir); !st) return st;
  }
  return common::WriteFileAtomic(path, Marshal(cfg), ".quev-", ".toml");
}

}  // namespace quev::config
