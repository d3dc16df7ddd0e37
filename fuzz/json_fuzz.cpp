// Feeds arbitrary bytes to the JSON parser core and looks every object key up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_value.hpp"

namespace {
void Walk(const quev::common::JsonValue& v) {
  for (const auto& e : v.items) Walk(e);
  for (const auto& [k, e] : v.members) {
    if (v.Find(k) == nullptr) __builtin_trap();
    Walk(e);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quev::common::JsonValue v;
  std::string err = quev::common::detail::ParseJsonInto(std::string_view(reinterpret_cast<const char*>(data), size),
                                                        quev::common::kMaxJsonBytes, v);
  if (err.empty()) Walk(v);
  return 0;
}
