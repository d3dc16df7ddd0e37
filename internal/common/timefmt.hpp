// RFC 3339 times in whole seconds: "2026-12-27T08:30:00Z" or "2026-12-27T16:30:00+08:00".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::common {

using Seconds = std::chrono::sys_seconds;

// The time at the given offset east of UTC; an offset of 0 is written "Z".
std::string FormatRfc3339(Seconds t, int offset_seconds);
// UTC, ending in "Z".
std::string FormatRfc3339Utc(std::chrono::system_clock::time_point t);
// The host's local time with its offset at that instant.
std::string FormatRfc3339Local(std::chrono::system_clock::time_point t);

struct ParsedTime {
  Seconds utc;
  int offset_seconds = 0;
};

// Reads "YYYY-MM-DDTHH:MM:SS" with an optional fraction (dropped) and "Z" or "+hh:mm"/"-hh:mm".
Result<ParsedTime> ParseRfc3339(std::string_view s);

}  // namespace quev::common
