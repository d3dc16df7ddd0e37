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

Result<JsonValue> ParseJson(std::string_view data, size_t max_bytes) {
  JsonValue v;
  std::string err = detail::ParseJsonInto(data, max_bytes, v);
  if (!err.empty()) return Fail(Error(std::move(err)));
  return v;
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
