// The version record of this build.
#include "version/version.hpp"

#include <charconv>

#include <fmt/format.h>

#ifndef QUEV_VERSION_NAME
#define QUEV_VERSION_NAME ""
#endif
#ifndef QUEV_VERSION_CODE
#define QUEV_VERSION_CODE ""
#endif

namespace quev::version {

int64_t Record::Code() const {
  std::string_view t = CodeText;
  if (t.starts_with('+')) t.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < 0) return 0;
  return v;
}

bool Record::Known() const { return Code() > 0 && !Name.empty() && Name != "dev"; }

std::string Record::String() const {
  if (!Known()) return "dev";
  return fmt::format("{} ({})", Name, Code());
}

Record Current() { return Record{QUEV_VERSION_NAME, QUEV_VERSION_CODE}; }

}  // namespace quev::version
