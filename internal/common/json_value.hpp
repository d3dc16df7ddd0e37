// The parsed JSON value and the parser core, with plain string errors (built by both the project
// and the fuzzing compiler).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quev::common {

// Larger JSON input is refused before it is parsed.
inline constexpr size_t kMaxJsonBytes = size_t{64} << 20;
// Deeper nesting is refused while parsing (it would only serve to exhaust the stack).
inline constexpr int kMaxJsonDepth = 512;
// More values are refused while parsing: a parsed value costs far more memory than its text.
inline constexpr size_t kMaxJsonValues = size_t{1} << 21;

struct JsonMember;

// A parsed JSON value. Object members stay in document order, duplicates included; numbers
// keep their literal so integer fields can refuse fractions and exponents.
struct JsonValue {
  enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // the string, or the number's literal
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  bool IsNull() const { return kind == Kind::Null; }
  // The member for a field: matched exactly or ignoring case, the last such member winning.
  const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

namespace detail {
// Empty result on success; otherwise the error message ("json: ...").
std::string ParseJsonInto(std::string_view data, size_t max_bytes, JsonValue& out);
}  // namespace detail

}  // namespace quev::common
