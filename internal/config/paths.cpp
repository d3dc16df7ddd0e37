// Host path resolution and the search for the configuration file.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/path.hpp"
#include "config/config.hpp"

namespace quev::config {
namespace fs = std::filesystem;
namespace {

bool IsSlash(char c) { return c == '/' || c == '\\'; }

bool HasDriveLetter(std::string_view p) {
  if (p.size() < 3 || p[1] != ':' || !IsSlash(p[2])) return false;
  char c = p[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Two slashes of either kind and then a server name.
bool LooksUNC(std::string_view p) { return p.size() > 2 && IsSlash(p[0]) && IsSlash(p[1]) && !IsSlash(p[2]); }

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::string ResolvePath(const Config& cfg, std::string_view path) {
  if (path.empty()) return {};
  // Drive letters and UNC names stay text rules; on this platform a leading '/' is absolute.
  if (HasDriveLetter(path) || LooksUNC(path) || path[0] == '/') return std::string(path);
  if (cfg.BaseDir.empty()) return std::string(path);
  return common::JoinPath(cfg.BaseDir, path);
}

bool IsUNCServerOnly(std::string_view path) {
  if (!LooksUNC(path)) return false;
  size_t i = 2;
  while (i < path.size() && !IsSlash(path[i])) ++i;
  for (; i < path.size(); ++i) {
    if (!IsSlash(path[i])) return false;
  }
  return true;
}

std::string ProgramPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return p.string();
}

Resolved Resolve(std::string_view explicit_path) {
  if (!explicit_path.empty()) return {std::string(explicit_path), IsRegularFile(fs::path(explicit_path))};
  if (const char* env = std::getenv(std::string(kEnvVar).c_str()); env != nullptr && *env != '\0') {
    if (IsRegularFile(env)) return {env, true};
  }
  std::string beside;
  if (std::string prog = ProgramPath(); !prog.empty()) {
    beside = (fs::path(prog).parent_path() / kFileName).string();
    if (IsRegularFile(beside)) return {beside, true};
  }
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  std::string in_cwd;
  if (!ec && !cwd.empty()) {
    in_cwd = (cwd / kFileName).string();
    if (IsRegularFile(in_cwd)) return {in_cwd, true};
  }
  if (!beside.empty()) return {beside, false};
  if (!in_cwd.empty()) return {in_cwd, false};
  return {std::string(kFileName), false};
}

}  // namespace quev::config
