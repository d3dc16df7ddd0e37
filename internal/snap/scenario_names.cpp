// Reading material names and codes.
#include "snap/scenario_names.hpp"

#include <charconv>
#include <system_error>

namespace quev::snap::detail {

using common::Errorf;
using common::Fail;
using common::Quote;

common::Result<int64_t> MaterialIndex(std::string_view text) {
  if (text.empty()) return 0;
  for (size_t i = 0; i < kMaterialNames.size(); ++i) {
    if (common::EqualFold(text, kMaterialNames[i])) return static_cast<int64_t>(i);
  }
  std::string_view digits = text;
  bool neg = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    neg = digits[0] == '-';
    digits.remove_prefix(1);
  }
  int64_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (!digits.empty() && ec == std::errc() && p == digits.data() + digits.size()) {
    if (neg) v = -v;
    if (v >= 0 && v <= 3) return v;
  }
  return Fail(Errorf("snap: unknown material {}", Quote(text)));
}

}  // namespace quev::snap::detail
