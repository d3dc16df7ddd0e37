// Finding the reference directory and resolving the start-up configuration.
#include <cstdlib>
#include <filesystem>

#include "common/path.hpp"
#include "common/utf8.hpp"
#include "model/model.hpp"

namespace quev::model {
namespace fs = std::filesystem;
namespace {

// How far above the program and working folders a "reference" folder is looked for.
constexpr int kMaxParents = 5;

std::string Absolute(const std::string& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return {};
  return common::CleanPath(abs.string());
}

bool LooksLikeReference(const std::string& dir) {
  for (std::string_view host : kHosts) {
    if (detail::IsDir((fs::path(dir) / host).string())) return true;
  }
  return false;
}

// "reference" inside dir and inside up to kMaxParents of its parents.
void AddSearched(std::vector<std::string>& out, fs::path dir) {
  for (int i = 0; i <= kMaxParents; ++i) {
    out.push_back((dir / "reference").string());
    fs::path parent = dir.parent_path();
    if (parent.empty() || parent == dir) break;
    dir = parent;
  }
}

}  // namespace

common::Result<std::string> FindReferenceRoot(std::string_view explicit_dir) {
  std::vector<std::string> candidates;
  if (!explicit_dir.empty()) candidates.emplace_back(explicit_dir);
  if (const char* env = std::getenv(std::string(kReferenceEnv).c_str()); env != nullptr && *env != '\0') {
    candidates.emplace_back(env);
  }
  if (std::string prog = config::ProgramPath(); !prog.empty()) {
    AddSearched(candidates, fs::path(Absolute(prog)).parent_path());
  }
  std::error_code ec;
  if (fs::path cwd = fs::current_path(ec); !ec && !cwd.empty()) AddSearched(candidates, cwd);
  for (const std::string& c : candidates) {
    std::string abs = Absolute(c);
    if (!abs.empty() && LooksLikeReference(abs)) return abs;
  }
  return common::Fail(ErrNoReference);
}

common::Status CheckRefFolder(std::string_view ref_dir) {
  if (ref_dir.empty() || detail::IsDir(std::string(ref_dir))) return {};
  return common::Fail(common::Errorf("-ref {}: no such folder", ref_dir));
}

StartConfig ResolveConfig(std::string_view config_path, std::string_view ref_dir, std::string_view machine) {
  config::Resolved file = config::Resolve(config_path);
  StartConfig out{file.Path, config::Config{}};
  config::Config cfg;
  if (file.Found) {
    auto loaded = config::Load(file.Path);
    if (!loaded) {
      out.Config = common::Fail(loaded.error());
      return out;
    }
    cfg = std::move(*loaded);
  } else {
    std::string root;
    if (auto found = FindReferenceRoot(""); found) {
      root = *found;
    } else {
      std::string prog = config::ProgramPath();
      fs::path dir = prog.empty() ? fs::path(".") : fs::path(prog).parent_path();
      root = (dir / "reference").string();
    }
    cfg = config::Default(root);
    std::string base = fs::path(file.Path).parent_path().string();
    cfg.BaseDir = base.empty() ? "." : base;
  }
  if (!ref_dir.empty()) {
    std::string abs = Absolute(std::string(ref_dir));
    config::UpsertReference(cfg, abs.empty() ? ref_dir : abs);
  }
  if (!machine.empty()) {
    for (const config::Machine& m : cfg.Machines) {
      if (common::EqualFold(m.Name, machine)) {
        cfg.Active = m.Name;
        break;
      }
    }
  }
  out.Config = std::move(cfg);
  return out;
}

}  // namespace quev::model
