// JSON writing in a fixed field order and JSON reading with the system's lenient key rules.
#include "common/json.hpp"

#include <cmath>
#include <cstring>

#include "common/utf8.hpp"

namespace quev::common {

bool AppendJsonReal(std::string& out, double v) {
  if (!std::isfinite(v)) return false;
  char buf[64];
  const double a = std::fabs(v);
  if (a != 0 && (a < 1e-6 || a >= 1e21)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    size_t n = static_cast<size_t>(r.ptr - buf);
    // A two-digit negative exponent loses its leading zero: 1e-07 -> 1e-7.
    if (n >= 4 && buf[n - 4] == 'e' && buf[n - 3] == '-' && buf[n - 2] == '0') {
      buf[n - 2] = buf[n - 1];
      --n;
    }
    out.append(buf, n);
  } else {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, r.ptr);
  }
  return true;
}

void AppendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          // Control characters, and the characters that would matter inside HTML.
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    auto [r, n] = DecodeRune(s.substr(i));
    if (r == kRuneError && n == 1) {
      out += "\\ufffd";
    } else if (r == 0x2028 || r == 0x2029) {
      out += r == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out.push_back('"');
}

void JsonWriter::Newline(size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (stack_.empty()) return;
  Frame& f = stack_.back();
  if (f.count++ > 0) out_.push_back(',');
  if (indent_) Newline(stack_.size());
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  stack_.push_back({true, 0});
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  if (stack_.empty() || !stack_.back().object) {
    if (error_.empty()) error_ = "json: unbalanced object end";
    return *this;
  }
  const bool any = stack_.back().count > 0;
  stack_.pop_back();
  if (indent_ && any) Newline(stack_.size());
  out_.push_back('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  stack_.push_back({false, 0});
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  if (stack_.empty() || stack_.back().object) {
    if (error_.empty()) error_ = "json: unbalanced array end";
    return *this;
  }
  const bool any = stack_.back().count > 0;
  stack_.pop_back();
  if (indent_ && any) Newline(stack_.size());
  out_.push_back(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  if (stack_.empty() || !stack_.back().object || after_key_) {
    if (error_.empty()) error_ = "json: key outside an object";
    return *this;
  }
  BeforeValue();
  AppendJsonString(out_, key);
  out_ += indent_ ? ": " : ":";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t v) {
  BeforeValue();
  out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::Uint(uint64_t v) {
  BeforeValue();
  out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::Real(double v) {
  BeforeValue();
  if (!AppendJsonReal(out_, v)) {
    if (error_.empty()) error_ = "json: unsupported value: " + std::string(std::isnan(v) ? "NaN" : v > 0 ? "+Inf" : "-Inf");
    out_ += "0";
  }
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view v) {
  BeforeValue();
  AppendJsonString(out_, v);
  return *this;
}

Result<std::string> JsonWriter::Finish() {
  if (error_.empty() && (!stack_.empty() || after_key_ || out_.empty())) error_ = "json: incomplete value";
  if (!error_.empty()) return Fail(Error(error_));
  if (indent_) out_.push_back('\n');
  return std::move(out_);
}

namespace {

template <class J>
void WriteTree(JsonWriter& w, const J& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object:
      w.BeginObject();
      for (auto it = v.begin(); it != v.end(); ++it) {
        w.Key(it.key());
        WriteTree(w, it.value());
      }
      w.EndObject();
      break;
    case nlohmann::json::value_t::array:
      w.BeginArray();
      for (const auto& e : v) WriteTree(w, e);
      w.EndArray();
      break;
    case nlohmann::json::value_t::string: w.String(v.template get_ref<const typename J::string_t&>()); break;
    case nlohmann::json::value_t::boolean: w.Bool(v.template get<bool>()); break;
    case nlohmann::json::value_t::number_integer: w.Int(v.template get<int64_t>()); break;
    case nlohmann::json::value_t::number_unsigned: w.Uint(v.template get<uint64_t>()); break;
    case nlohmann::json::value_t::number_float: w.Real(v.template get<double>()); break;
    default: w.Null(); break;
  }
}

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
    if (stack_.empty()) {
      root = std::move(j);
      return &root;
    }
    JsonValue* top = stack_.back();
    if (top->kind == JsonValue::Kind::Array) {
      top->items.push_back(std::move(j));
      return &top->items.back();
    }
    top->members.emplace_back(std::move(pending_key_), std::move(j));
    return &top->members.back().second;
  }
  bool Add(JsonValue&& j) {
    Place(std::move(j));
    return true;
  }
  bool Open(JsonValue::Kind k) {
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
};

std::string_view KindName(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Bool: return "bool";
    case JsonValue::Kind::Number: return "number";
    case JsonValue::Kind::String: return "string";
    case JsonValue::Kind::Array: return "array";
    case JsonValue::Kind::Object: return "object";
  }
  return "value";
}

}  // namespace

Result<std::string> EncodeJsonTree(const nlohmann::ordered_json& v, bool indent) {
  JsonWriter w(indent);
  WriteTree(w, v);
  return w.Finish();
}

Result<std::string> EncodeJsonTree(const nlohmann::json& v, bool indent) {
  JsonWriter w(indent);
  WriteTree(w, v);
  return w.Finish();
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  const JsonValue* found = nullptr;
  for (const auto& [k, v] : members) {
    if (k == key || EqualFold(k, key)) found = &v;
  }
  return found;
}

Result<JsonValue> ParseJson(std::string_view data, size_t max_bytes) {
  if (data.size() > max_bytes) {
    return Fail(Errorf("json: input of {} bytes exceeds the limit of {}", data.size(), max_bytes));
  }
  TreeBuilder b;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(data, &b, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception& e) {
    if (b.error.empty()) b.error = std::string("json: ") + e.what();
  }
  if (!ok) return Fail(Error(b.error.empty() ? std::string("json: syntax error") : b.error));
  return std::move(b.root);
}

namespace detail {

Error JsonTypeError(const JsonValue& v, std::string_view want) {
  if (v.kind == JsonValue::Kind::Number) return Errorf("cannot read number {} as {}", v.text, want);
  return Errorf("cannot read {} as {}", KindName(v), want);
}

Error JsonInField(std::string_view key, const Error& e) {
  const std::string& m = e.Message();
  if (m.starts_with("field \"")) return Errorf("field \"{}.{}", key, std::string_view(m).substr(7));
  return Errorf("field \"{}\": {}", key, m);
}

bool JsonIntegerLiteral(std::string_view lit) {
  return !lit.empty() && lit.find_first_of(".eE") == std::string_view::npos;
}

}  // namespace detail

Status FromJson(const JsonValue& v, bool& out) {
  if (v.kind != JsonValue::Kind::Bool) return Fail(detail::JsonTypeError(v, "a bool"));
  out = v.boolean;
  return {};
}

Status FromJson(const JsonValue& v, double& out) {
  if (v.kind != JsonValue::Kind::Number) return Fail(detail::JsonTypeError(v, "a real"));
  if (!std::isfinite(v.number)) return Fail(Errorf("number {} is out of range for a real", v.text));
  out = v.number;
  return {};
}

Status FromJson(const JsonValue& v, std::string& out) {
  if (v.kind != JsonValue::Kind::String) return Fail(detail::JsonTypeError(v, "a string"));
  out = v.text;
  return {};
}

Status ExpectObject(const JsonValue& v) {
  if (v.IsNull() || v.kind == JsonValue::Kind::Object) return {};
  return Fail(detail::JsonTypeError(v, "an object"));
}

}  // namespace quev::common
