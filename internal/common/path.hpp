// Lexical path cleaning and joining: the one rule for every path the programs show.
#pragma once

#include <string>
#include <string_view>

namespace quev::common {

// Single separators, no "." elements, ".." resolved where possible, no trailing separator.
// A leading ".." of a relative path stays; one above the root is dropped. "" cleans to ".".
// Only '/' separates: a backslash is part of a name.
std::string CleanPath(std::string_view path);

// dir and name joined by one '/' and cleaned. An empty part is skipped (both empty give "");
// a name that starts with '/' goes under dir, it never replaces it.
std::string JoinPath(std::string_view dir, std::string_view name);

}  // namespace quev::common
