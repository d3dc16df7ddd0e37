// JSON writing in a fixed field order and JSON reading with the system's lenient key rules.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/error.hpp"
#include "common/json_value.hpp"

namespace quev::common {

// Appends the shortest text that reads back to v: no ".0" on whole values, exponent form only
// below 1e-6 and from 1e21 on. Returns false (appending nothing) for NaN and infinities.
bool AppendJsonReal(std::string& out, double v);

// Appends s as a quoted JSON string; <, >, &, U+2028 and U+2029 are escaped, invalid UTF-8
// becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view s);

// Streams one JSON value, indented (two spaces, final line break) or compact.
class JsonWriter {
 public:
  explicit JsonWriter(bool indent) : indent_(indent) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);

  JsonWriter& Null();
  JsonWriter& Bool(bool v);
  JsonWriter& Int(int64_t v);
  JsonWriter& Uint(uint64_t v);
  // A non-finite value makes Finish fail.
  JsonWriter& Real(double v);
  JsonWriter& String(std::string_view v);

  // The text, or the first write error.
  Result<std::string> Finish();

 private:
  void BeforeValue();
  void Newline(size_t depth);

  struct Frame {
    bool object;
    size_t count;
  };
  bool indent_;
  bool after_key_ = false;
  std::string out_;
  std::vector<Frame> stack_;
  std::string error_;
};

// Writing of plain values; records add their own ToJson overloads beside their types.
inline void ToJson(JsonWriter& w, bool v) { w.Bool(v); }
inline void ToJson(JsonWriter& w, double v) { w.Real(v); }
inline void ToJson(JsonWriter& w, std::string_view v) { w.String(v); }
inline void ToJson(JsonWriter& w, const std::string& v) { w.String(v); }
inline void ToJson(JsonWriter& w, const char* v) { w.String(v); }
template <std::integral T>
  requires(!std::same_as<T, bool>)
void ToJson(JsonWriter& w, T v) {
  if constexpr (std::is_signed_v<T>) {
    w.Int(v);
  } else {
    w.Uint(v);
  }
}
template <class T>
void ToJson(JsonWriter& w, const std::vector<T>& v);
template <class T, size_t N>
void ToJson(JsonWriter& w, const std::array<T, N>& v);
template <class T>
void ToJson(JsonWriter& w, const std::map<std::string, T>& v);

template <class T>
void ToJson(JsonWriter& w, const std::vector<T>& v) {
  w.BeginArray();
  for (const auto& e : v) ToJson(w, e);
  w.EndArray();
}
template <class T, size_t N>
void ToJson(JsonWriter& w, const std::array<T, N>& v) {
  w.BeginArray();
  for (const auto& e : v) ToJson(w, e);
  w.EndArray();
}
// std::map orders std::string keys by their bytes, which is the order maps are written in.
template <class T>
void ToJson(JsonWriter& w, const std::map<std::string, T>& v) {
  w.BeginObject();
  for (const auto& [k, e] : v) {
    w.Key(k);
    ToJson(w, e);
  }
  w.EndObject();
}

// One member: key then value.
template <class T>
void Member(JsonWriter& w, std::string_view key, const T& v) {
  w.Key(key);
  ToJson(w, v);
}

// A whole value as text.
template <class T>
Result<std::string> EncodeJson(const T& v, bool indent) {
  JsonWriter w(indent);
  ToJson(w, v);
  return w.Finish();
}

// A tree from nlohmann's types: ordered_json keeps its insertion order, json sorts its keys
// by bytes.
Result<std::string> EncodeJsonTree(const nlohmann::ordered_json& v, bool indent);
Result<std::string> EncodeJsonTree(const nlohmann::json& v, bool indent);

// Parses one JSON document (a leading byte-order mark is skipped). Errors read "json: ...".
Result<JsonValue> ParseJson(std::string_view data, size_t max_bytes = kMaxJsonBytes);

// Reading of plain values; records add their own FromJson overloads beside their types.
// Errors carry no prefix; ReadField adds the field path and DecodeJson the "json: " prefix.
Status FromJson(const JsonValue& v, bool& out);
Status FromJson(const JsonValue& v, double& out);
Status FromJson(const JsonValue& v, std::string& out);

namespace detail {
Error JsonTypeError(const JsonValue& v, std::string_view want);
Error JsonInField(std::string_view key, const Error& e);
bool JsonIntegerLiteral(std::string_view lit);
}  // namespace detail

// Integers read their literal: fractions, exponents and values outside the type fail.
template <std::integral T>
  requires(!std::same_as<T, bool>)
Status FromJson(const JsonValue& v, T& out) {
  constexpr std::string_view want = std::is_signed_v<T> ? "an integer" : "an unsigned integer";
  if (v.kind != JsonValue::Kind::Number || !detail::JsonIntegerLiteral(v.text)) {
    return Fail(detail::JsonTypeError(v, want));
  }
  T x{};
  auto [p, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), x);
  if (ec != std::errc() || p != v.text.data() + v.text.size()) {
    return Fail(Errorf("number {} is out of range for {}-bit {}", v.text, sizeof(T) * 8, want.substr(want.find(' ') + 1)));
  }
  out = x;
  return {};
}

template <class T>
Status FromJson(const JsonValue& v, std::vector<T>& out);
template <class T, size_t N>
Status FromJson(const JsonValue& v, std::array<T, N>& out);
template <class T>
Status FromJson(const JsonValue& v, std::map<std::string, T>& out);
template <class T>
Status FromJson(const JsonValue& v, std::optional<T>& out);

// A list reads as empty when null.
template <class T>
Status FromJson(const JsonValue& v, std::vector<T>& out) {
  out.clear();
  if (v.IsNull()) return {};
  if (v.kind != JsonValue::Kind::Array) return Fail(detail::JsonTypeError(v, "an array"));
  out.resize(v.items.size());
  for (size_t i = 0; i < v.items.size(); ++i) {
    if (v.items[i].IsNull()) continue;
    if (auto st = FromJson(v.items[i], out[i]); !st) return Fail(detail::JsonInField(std::to_string(i), st.error()));
  }
  return {};
}

// Fixed-size arrays fill element by element; missing elements stay zero, extra ones are ignored.
template <class T, size_t N>
Status FromJson(const JsonValue& v, std::array<T, N>& out) {
  out = {};
  if (v.IsNull()) return {};
  if (v.kind != JsonValue::Kind::Array) return Fail(detail::JsonTypeError(v, "an array"));
  for (size_t i = 0; i < N && i < v.items.size(); ++i) {
    if (v.items[i].IsNull()) continue;
    if (auto st = FromJson(v.items[i], out[i]); !st) return Fail(detail::JsonInField(std::to_string(i), st.error()));
  }
  return {};
}

// Map keys are taken as written; the last duplicate wins.
template <class T>
Status FromJson(const JsonValue& v, std::map<std::string, T>& out) {
  out.clear();
  if (v.IsNull()) return {};
  if (v.kind != JsonValue::Kind::Object) return Fail(detail::JsonTypeError(v, "an object"));
  for (const auto& [k, e] : v.members) {
    T x{};
    if (!e.IsNull()) {
      if (auto st = FromJson(e, x); !st) return Fail(detail::JsonInField(k, st.error()));
    }
    out[k] = std::move(x);
  }
  return {};
}

// Null or absent reads as no value.
template <class T>
Status FromJson(const JsonValue& v, std::optional<T>& out) {
  out.reset();
  if (v.IsNull()) return {};
  T x{};
  if (auto st = FromJson(v, x); !st) return st;
  out = std::move(x);
  return {};
}

// Records check their value with this first: null is an empty record, anything but an
// object is a type error.
Status ExpectObject(const JsonValue& v);

// Reads one field of an object; an absent or null member leaves out at its zero value.
template <class T>
Status ReadField(const JsonValue& obj, std::string_view key, T& out) {
  out = T{};
  const JsonValue* m = obj.Find(key);
  if (m == nullptr || m->IsNull()) return {};
  if (auto st = FromJson(*m, out); !st) return Fail(detail::JsonInField(key, st.error()));
  return {};
}

// Parses data and reads it into a fresh value; every failure reads "json: ...".
template <class T>
Status DecodeJson(std::string_view data, T& out, size_t max_bytes = kMaxJsonBytes) {
  auto root = ParseJson(data, max_bytes);
  if (!root) return Fail(root.error());
  T x{};
  if (auto st = FromJson(*root, x); !st) return Fail(Error("json: " + st.error().Message()));
  out = std::move(x);
  return {};
}

}  // namespace quev::common
