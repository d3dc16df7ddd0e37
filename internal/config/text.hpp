// The configuration file text: writer and reader of the accepted subset.
#pragma once

#include <string>
#include <string_view>

#include "config/record.hpp"

namespace quev::config {

// The file text; every line ends with a single line feed.
std::string Marshal(const Config& cfg);

// A value as the writer stores it: a literal string when possible, else a basic string.
std::string QuoteValue(std::string_view v);

namespace detail {
// Empty result on success, else the "line N: ..." message. Kept free of the error type so the
// fuzzing compiler can build it.
std::string ParseText(std::string_view text, Config& out);
}  // namespace detail

}  // namespace quev::config
