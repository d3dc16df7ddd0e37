// Finding reference data, listing a machine's models, loading a model and the start-up configuration.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "config/config.hpp"
#include "model/align_file.hpp"
#include "model/info.hpp"
#include "model/ref.hpp"

namespace quev::model {

inline constexpr common::Sentinel ErrPathNotSet{"path not set"};
inline constexpr common::Sentinel ErrPathNotFound{"path not found"};
inline constexpr common::Sentinel ErrNoRepository{"PxRepository not found"};
inline constexpr common::Sentinel ErrNoReference{"reference directory not found"};

// Alignment-box files are small; a larger file is treated as unreadable.
inline constexpr uint64_t kMaxAlignSpecBytes = 16 << 20;

// The explicit folder, else QUEV_REFERENCE_DIR, else a "reference" folder in or above the
// program's folder, then the working folder: the first that holds FM1, FM2 or BM, made absolute.
common::Result<std::string> FindReferenceRoot(std::string_view explicit_dir);

// Models of one host folder in model folder order; empty for an empty path or unreadable folder.
std::vector<ModelInfo> ScanHost(std::string_view host, std::string_view host_path);

// Models of the machine's FM1, FM2 and BM folders, in that order.
std::vector<ModelInfo> ScanMachine(const config::Config& cfg, const config::Machine& machine);

// The number of models under a host path as typed in the configuration dialog, or
// ErrPathNotSet, ErrPathNotFound or ErrNoRepository.
common::Result<size_t> CheckHostPath(const config::Config& cfg, std::string_view host, std::string_view path);

// Reads the four images concurrently and builds the scene with the default product variation.
common::Result<std::shared_ptr<const Scene>> LoadScene(const ModelInfo& info);

struct StartConfig {
  std::string Path;  // the configuration file Resolve gave, also on failure
  common::Result<config::Config> Config;
};

// Fails with "-ref <path>: no such folder" when a -ref value is given and is not a folder; every
// program checks it at start-up, before the configuration is resolved.
common::Status CheckRefFolder(std::string_view ref_dir);

// The configuration file, or the default for the reference directory, with the -ref and
// -machine overrides applied. Fails only when an existing file cannot be read or parsed.
StartConfig ResolveConfig(std::string_view config_path, std::string_view ref_dir, std::string_view machine);

// The first model whose ID equals id ignoring case.
std::optional<ModelInfo> FindModel(const std::vector<ModelInfo>& models, std::string_view id);

// Nothing when Metal, SR, Open and Median name regular files.
common::Status LayersExist(const ModelInfo& info);

namespace detail {
bool IsDir(const std::string& path);
bool IsFile(const std::string& path);
std::vector<std::string> ListDirs(const std::string& path);
std::string NormalizeModelKey(std::string_view name);
}  // namespace detail

}  // namespace quev::model
