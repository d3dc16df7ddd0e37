// Checking a file against the size and SHA-256 a release names for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/error.hpp"

namespace quev::updater {

// True when the open file is a regular file of exactly size bytes whose SHA-256 is sha256. It
// reads from the first byte whatever the descriptor's offset; path only names it in errors.
common::Result<bool> FileMatches(int fd, const std::filesystem::path& path, int64_t size, std::string_view sha256);

}  // namespace quev::updater
