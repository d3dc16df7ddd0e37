// File reading with a size limit, folder creation and atomic file writing.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::common {

// Reads a whole regular file; a file larger than max_bytes is refused before anything is
// allocated. The file is opened without blocking and checked on the opened descriptor, so a
// pipe, device or folder under the name is refused at once ("not a regular file").
Result<std::string> ReadFile(const std::filesystem::path& path, uint64_t max_bytes);
// The same, with check run first on the status of the opened file (so the file checked is the
// file read).
Result<std::string> ReadFile(const std::filesystem::path& path, uint64_t max_bytes,
                             const std::function<Status(const struct stat&)>& check);

// Creates the folder and its parents with mode 0755; an existing folder is fine.
Status MakeDirs(const std::filesystem::path& dir);

// A name prefix + random + suffix for a temporary file (not created).
std::string TempFileName(std::string_view prefix, std::string_view suffix);

// Writes data to a new file prefix + random + suffix in dir and flushes it to disk; returns its
// path. Nothing is left behind on failure.
Result<std::filesystem::path> WriteTempFile(const std::filesystem::path& dir, std::string_view data,
                                            std::string_view prefix, std::string_view suffix);

// Writes data to a temporary file prefix + random + suffix in the target's folder, flushes it
// to disk and renames it over the target. The temporary is removed on every failure.
Status WriteFileAtomic(const std::filesystem::path& target, std::string_view data,
                       std::string_view temp_prefix, std::string_view temp_suffix);

// The temporary name of the capture files: base + "." + random + ".tmp".
Status WriteFileAtomic(const std::filesystem::path& target, std::string_view data);

}  // namespace quev::common
