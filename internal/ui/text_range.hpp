// Begin and end pointers of a text for the GUI library, which reads a null end as "up to the
// terminator" and so must never get a null begin.
#pragma once

#include <string_view>

namespace quev::ui::detail {

struct TextRange {
  const char* b;
  const char* e;
};

inline TextRange Range(std::string_view s) {
  if (s.empty()) return {"", ""};
  return {s.data(), s.data() + s.size()};
}

}  // namespace quev::ui::detail
