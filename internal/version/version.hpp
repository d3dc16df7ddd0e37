// The build's version name and numeric code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quev::version {

struct Record {
  std::string_view Name;
  std::string_view CodeText;

  // The code as a signed decimal; unparsable or negative text gives 0.
  int64_t Code() const;
  // A released build: positive code, and a name that is neither empty nor "dev".
  bool Known() const;
  // "0.1.16 (116)" for a known build, else "dev".
  std::string String() const;
};

// The record fixed when this program was built.
Record Current();

}  // namespace quev::version
