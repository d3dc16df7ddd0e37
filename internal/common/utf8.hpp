// UTF-8 decoding and the one rule for trimming and case folding names.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quev::common {

inline constexpr char32_t kRuneError = 0xfffd;

// Decodes the first character; invalid or truncated input gives (kRuneError, 1).
// Empty input gives (kRuneError, 0).
std::pair<char32_t, size_t> DecodeRune(std::string_view s);

void AppendRune(std::string& out, char32_t r);

bool ValidUtf8(std::string_view s);

// Trims Unicode white space at both ends.
std::string_view Trim(std::string_view s);

// ASCII case folding: every name the system itself writes is ASCII.
std::string ToLower(std::string_view s);
bool EqualFold(std::string_view a, std::string_view b);

}  // namespace quev::common
