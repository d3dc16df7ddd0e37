// The value syntax of scenario attributes.
#include "snap/scenario_values.hpp"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "common/format.hpp"
#include "common/utf8.hpp"

namespace quev::snap::detail {

using common::Errorf;
using common::Fail;
using common::Quote;

common::Result<int64_t> ParseInt(std::string_view raw, bool allow_sign, int64_t lo, int64_t hi) {
  std::string_view t = common::Trim(raw);
  if (t.empty()) return 0;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    if (!allow_sign) return Fail(common::Error("sign"));
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return Fail(common::Error("syntax"));
  if (neg) {
    if (v > static_cast<uint64_t>(INT64_MAX) + 1) return Fail(common::Error("range"));
    int64_t s = v == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(v);
    if (s < lo) return Fail(common::Error("range"));
    return s;
  }
  if (v > static_cast<uint64_t>(hi)) return Fail(common::Error("range"));
  return static_cast<int64_t>(v);
}

common::Result<double> ParseReal(std::string_view raw) {
  std::string_view t = common::Trim(raw);
  if (t.empty()) return Fail(common::Error("invalid real \"\""));
  std::string_view body = t;
  bool neg = false;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  double v = 0;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (body.empty() || body[0] == '+' || body[0] == '-' || ec != std::errc() || p != body.data() + body.size()) {
    return Fail(Errorf("invalid real {}", Quote(t)));
  }
  return neg ? -v : v;
}

common::Result<bool> ParseBool(std::string_view raw) {
  std::string_view t = common::Trim(raw);
  for (std::string_view s : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (t == s) return true;
  }
  for (std::string_view s : {"", "0", "f", "F", "false", "FALSE", "False"}) {
    if (t == s) return false;
  }
  return Fail(common::Error("bool"));
}

std::string FormatColor(const std::array<double, 3>& c) {
  return common::FormatReal(c[0]) + "," + common::FormatReal(c[1]) + "," + common::FormatReal(c[2]);
}

common::Result<std::array<double, 3>> ParseColor(std::string_view text) {
  std::array<double, 3> out{};
  if (text.empty()) return out;
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3) return Fail(Errorf("snap: bad color {}, want r,g,b", Quote(text)));
  for (size_t i = 0; i < 3; ++i) {
    auto v = ParseReal(parts[i]);
    if (!v) return Fail(common::Wrapf(v.error(), "snap: bad color {}: {}", Quote(text), v.error()));
    out[i] = *v;
  }
  return out;
}

std::string ChannelsString(const std::array<bool, 3>& c) {
  std::string s;
  if (c[0]) s += 'r';
  if (c[1]) s += 'g';
  if (c[2]) s += 'b';
  return s;
}

std::array<bool, 3> ParseChannels(std::string_view text) {
  std::array<bool, 3> c{};
  for (char ch : common::ToLower(text)) {
    if (ch == 'r') c[0] = true;
    if (ch == 'g') c[1] = true;
    if (ch == 'b') c[2] = true;
  }
  return c;
}

}  // namespace quev::snap::detail
