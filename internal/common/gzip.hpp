// gzip compression and decompression, and recognising gzip data by its magic bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::common {

// True when data starts with the gzip magic 1f 8b.
bool IsGzip(std::string_view data);

// One gzip member at the given deflate level (1 fastest .. 9 smallest).
Result<std::string> Gzip(std::string_view data, int level = 9);

// Decompresses every concatenated member; output above max_bytes is refused while it grows.
Result<std::string> Gunzip(std::string_view data, size_t max_bytes);

}  // namespace quev::common
