// gzip decompression with plain string errors (built by both the project and the fuzzing compiler).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quev::common::detail {

// Decompresses every member of a gzip stream into out; more than max_bytes of output is an
// error. Returns the empty text on success, else the error message.
std::string GunzipInto(std::string_view in, size_t max_bytes, std::string& out);

}  // namespace quev::common::detail
