// The JSON parser core: nlohmann's event parser building our own tree.
#include "common/json_value.hpp"

#include <exception>

#include <nlohmann/json.hpp>

#include "common/utf8.hpp"

namespace quev::common {
namespace {

// Builds our own tree from nlohmann's event parser, keeping duplicate keys and literals.
class TreeBuilder {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  JsonValue root;
  std::string error;

  bool null() { return Add(JsonValue{}); }
  bool boolean(bool v) {
    JsonValue j;
    j.kind = JsonValue::Kind::Bool;
    j.boolean = v;
    return Add(std::move(j));
  }
  bool number_integer(number_integer_t v) { return Number(static_cast<double>(v), std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) { return Number(static_cast<double>(v), std::to_string(v)); }
  bool number_float(number_float_t v, const string_t& lit) { return Number(v, lit); }
  bool string(string_t& s) {
    JsonValue j;
    j.kind = JsonValue::Kind::String;
    j.text = std::move(s);
    return Add(std::move(j));
  }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(JsonValue::Kind::Object); }
  bool key(string_t& k) {
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(JsonValue::Kind::Array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& ex) {
    std::string what = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto p = what.find("] "); what.starts_with("[json.exception") && p != std::string::npos) what.erase(0, p + 2);
    error = "json: " + what;
    return false;
  }

 private:
  bool Number(double v, std::string lit) {
    JsonValue j;
    j.kind = JsonValue::Kind::Number;
    j.number = v;
    j.text = std::move(lit);
    return Add(std::move(j));
  }
  JsonValue* Place(JsonValue&& j) {
    ++count_;
    if (stack_.empty()) {
      root = std::move(j);
      return &root;
    }
    JsonValue* top = stack_.back();
    if (top->kind == JsonValue::Kind::Array) {
      top->items.push_back(std::move(j));
      return &top->items.back();
    }
    top->members.push_back(JsonMember{std::move(pending_key_), std::move(j)});
    return &top->members.back().value;
  }
  bool Add(JsonValue&& j) {
    if (TooMany()) return false;
    Place(std::move(j));
    return true;
  }
  bool TooMany() {
    if (count_ < kMaxJsonValues) return false;
    error = "json: more than " + std::to_string(kMaxJsonValues) + " values";
    return true;
  }
  bool Open(JsonValue::Kind k) {
    if (TooMany()) return false;
    if (stack_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
      error = "json: nesting deeper than " + std::to_string(kMaxJsonDepth);
      return false;
    }
    JsonValue j;
    j.kind = k;
    stack_.push_back(Place(std::move(j)));
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  // Pointers stay valid: only the innermost open container grows.
  std::vector<JsonValue*> stack_;
  std::string pending_key_;
  size_t count_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  const JsonValue* found = nullptr;
  for (const auto& [k, v] : members) {
    if (k == key || EqualFold(k, key)) found = &v;
  }
  return found;
}

namespace detail {

std::string ParseJsonInto(std::string_view data, size_t max_bytes, JsonValue& out) {
  out = JsonValue{};
  if (data.size() > max_bytes) {
    return "json: input of " + std::to_string(data.size()) + " bytes exceeds the limit of " + std::to_string(max_bytes);
  }
  TreeBuilder b;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(data, &b, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception& e) {
    if (b.error.empty()) b.error = std::string("json: ") + e.what();
  }
  if (!ok) return b.error.empty() ? std::string("json: syntax error") : b.error;
  out = std::move(b.root);
  return "";
}

}  // namespace detail
}  // namespace quev::common
