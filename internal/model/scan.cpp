// Listing the models of host folders and checking a host path.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/path.hpp"
#include "common/utf8.hpp"
#include "model/model.hpp"

namespace quev::model {
namespace fs = std::filesystem;

namespace detail {

bool IsDir(const std::string& path) {
  // A bare UNC server cannot be listed, but it is a valid place to point at.
  if (config::IsUNCServerOnly(path)) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> ListDirs(const std::string& path) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(path, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) out.push_back(it->path().filename().string());
    ec.clear();
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string NormalizeModelKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (key.size() > 2 && key.ends_with("-00")) key.resize(key.size() - 3);
  return key;
}

}  // namespace detail

namespace {

std::string LayerDir(const std::string& model_dir, const std::string& version, std::string_view line_side) {
  return common::JoinPath(common::JoinPath(common::JoinPath(common::JoinPath(model_dir, version), "Line"), line_side), "Layer");
}

}  // namespace

std::vector<ModelInfo> ScanHost(std::string_view host, std::string_view host_path) {
  std::vector<ModelInfo> out;
  if (host_path.empty()) return out;
  const bool bottom = host == "BM";
  const std::string side = bottom ? "BOTTOM" : "TOP";
  const std::string_view line_side = bottom ? "Bottom" : "Top";
  const std::string default_version = bottom ? "3.5" : "2.0";
  const std::string repo = common::JoinPath(host_path, kRepository);
  const std::string spec_root = common::JoinPath(host_path, kInventorySpec);
  std::vector<std::string> spec_dirs;
  bool specs_listed = false;

  for (const std::string& name : detail::ListDirs(repo)) {
    const std::string dir = common::JoinPath(repo, name);
    ModelInfo m;
    m.Metal = common::JoinPath(dir, "Metal.tif");
    m.SR = common::JoinPath(dir, "SR.tif");
    m.Open = common::JoinPath(dir, "Open.tif");
    if (!detail::IsFile(m.Metal) || !detail::IsFile(m.SR) || !detail::IsFile(m.Open)) continue;

    auto median_of = [&](const std::string& version) {
      return common::JoinPath(common::JoinPath(LayerDir(dir, version, line_side), "MEDIAN"), kMedianFile);
    };
    m.Version = default_version;
    m.Median = median_of(m.Version);
    if (!detail::IsFile(m.Median)) {
      m.Version.clear();
      for (const std::string& v : detail::ListDirs(dir)) {
        if (detail::IsFile(median_of(v))) {
          m.Version = v;
          m.Median = median_of(v);
          break;
        }
      }
      if (m.Version.empty()) continue;
    }
    m.ID = std::string(host) + "/" + name;
    m.Host = std::string(host);
    m.Model = name;
    m.Side = side;
    if (std::string pattern = common::JoinPath(common::JoinPath(LayerDir(dir, m.Version, line_side), "GB"), "Pattern.tif");
        detail::IsFile(pattern)) {
      m.Pattern = pattern;
    }
    if (!specs_listed) {
      spec_dirs = detail::ListDirs(spec_root);
      specs_listed = true;
    }
    const std::string key = detail::NormalizeModelKey(name);
    for (const std::string& s : spec_dirs) {
      if (detail::NormalizeModelKey(s) != key) continue;
      std::string spec = common::JoinPath(common::JoinPath(common::JoinPath(spec_root, s), side), kAlignSpecFile);
      if (detail::IsFile(spec)) {
        m.AlignSpec = spec;
        break;
      }
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<ModelInfo> ScanMachine(const config::Config& cfg, const config::Machine& machine) {
  std::vector<ModelInfo> out;
  for (std::string_view host : kHosts) {
    std::string path = config::ResolvePath(cfg, config::HostPath(machine, host));
    if (path.empty() || !detail::IsDir(path)) continue;
    auto models = ScanHost(host, path);
    out.insert(out.end(), std::make_move_iterator(models.begin()), std::make_move_iterator(models.end()));
  }
  return out;
}

common::Result<size_t> CheckHostPath(const config::Config& cfg, std::string_view host, std::string_view path) {
  if (common::Trim(path).empty()) return common::Fail(ErrPathNotSet);
  std::string resolved = config::ResolvePath(cfg, path);
  if (!detail::IsDir(resolved)) return common::Fail(ErrPathNotFound);
  if (!detail::IsDir(common::JoinPath(resolved, kRepository))) return common::Fail(ErrNoRepository);
  return ScanHost(host, resolved).size();
}

std::optional<ModelInfo> FindModel(const std::vector<ModelInfo>& models, std::string_view id) {
  for (const ModelInfo& m : models) {
    if (common::EqualFold(m.ID, id)) return m;
  }
  return std::nullopt;
}

common::Status LayersExist(const ModelInfo& info) {
  const std::pair<std::string_view, const std::string*> paths[] = {
      {"Metal", &info.Metal}, {"SR", &info.SR}, {"Open", &info.Open}, {"Median", &info.Median}};
  for (const auto& [name, path] : paths) {
    if (path->empty()) return common::Fail(common::Errorf("model: {} path is empty", name));
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) {
      common::Error cause = common::SystemError("stat", *path, errno);
      return common::Fail(common::Wrapf(cause, "model: {}: {}", name, cause));
    }
    if (!S_ISREG(st.st_mode)) return common::Fail(common::Errorf("model: {} is not a regular file", name));
  }
  return {};
}

}  // namespace quev::model
