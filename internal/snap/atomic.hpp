// The atomic file write of the capture formats.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/error.hpp"

namespace quev::snap {

// Creates the parent folders (0755), writes a temporary "base.random.tmp" beside the target and
// renames it over the target; on any failure the temporary is gone and the target unchanged.
common::Status WriteFileAtomic(const std::filesystem::path& path, std::string_view data);

}  // namespace quev::snap
