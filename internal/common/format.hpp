// The system's message formatting rules: quoted texts (%q) and shortest reals (%v, %g).
#pragma once

#include <string>
#include <string_view>

namespace quev::common {

// Double-quoted text with backslash escapes; printable Unicode stays as it is, invalid
// UTF-8 bytes become \x.., other non-printable characters \x.., \u.... or \U.........
std::string Quote(std::string_view s);

// Shortest text that reads back to the same value; exponent form when the decimal exponent
// is below -4 or at least 6; "NaN", "+Inf", "-Inf" for the special values.
std::string FormatReal(double v);

// Shortest round-trip text of a 32-bit real, same layout rules.
std::string FormatReal32(float v);

}  // namespace quev::common
