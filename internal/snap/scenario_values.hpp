// The value syntax of scenario attributes: integers, reals, booleans, colours and channel sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace quev::snap::detail {

// Trimmed decimal integers; empty reads as 0. Errors name only the kind: "sign", "syntax", "range".
common::Result<int64_t> ParseInt(std::string_view raw, bool allow_sign, int64_t lo, int64_t hi);
// Trimmed reals, NaN and Inf included, with one optional sign.
common::Result<double> ParseReal(std::string_view raw);
// The switch forms; empty reads as false.
common::Result<bool> ParseBool(std::string_view raw);

std::string FormatColor(const std::array<double, 3>& c);
common::Result<std::array<double, 3>> ParseColor(std::string_view text);
std::string ChannelsString(const std::array<bool, 3>& c);
std::array<bool, 3> ParseChannels(std::string_view text);

}  // namespace quev::snap::detail
