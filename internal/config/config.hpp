// The machine configuration: defaults, validation, file search, loading and saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "config/record.hpp"
#include "config/text.hpp"

namespace quev::config {

// A configuration file is a few lines; anything larger is refused unread.
inline constexpr uint64_t kMaxFileBytes = 1 << 20;

// One machine "REFERENCE" at localhost whose host folders are root/FM1, root/FM2, root/BM.
Config Default(std::string_view root);

// At least one machine, every name non-blank, no two trimmed names equal ignoring case.
common::Status Validate(const Config& cfg);

// Replaces the first machine named "reference" (any case) by the default reference machine
// for root, or appends one, and makes it active.
void UpsertReference(Config& cfg, std::string_view root);

// Index of the first machine named exactly Active; 0 when none matches or the list is empty,
// so callers check that the list is not empty before indexing.
size_t ActiveIndex(const Config& cfg);

// The machine's path for "FM1", "FM2" or "BM" (exact case); empty for any other host.
std::string HostPath(const Machine& m, std::string_view host);

// A host path from the file as the path to open: absolute, drive-letter and UNC paths stay as
// they are, relative ones are joined to BaseDir and cleaned.
std::string ResolvePath(const Config& cfg, std::string_view path);

// True for \\server, \\server\ and //server//: a UNC server without a share.
bool IsUNCServerOnly(std::string_view path);

struct Resolved {
  std::string Path;
  bool Found = false;
};

// The configuration file to use: the explicit path, else QUEV_CONFIG, else quev.toml beside the
// program, else in the working folder; when none exists, where a new one would go.
Resolved Resolve(std::string_view explicit_path);

// The running program's own path, or empty when it cannot be determined.
std::string ProgramPath();

common::Result<Config> Parse(std::string_view text);

// Reads and parses the file; BaseDir becomes the file's folder. Does not validate.
common::Result<Config> Load(const std::string& path);

// Writes the text atomically through a ".quev-*.toml" temporary beside the target.
common::Status Save(const Config& cfg, const std::string& path);

}  // namespace quev::config
