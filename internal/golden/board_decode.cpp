// The checks of a golden board's description and picture, in the order the loader runs them.
#include "golden/board_decode.hpp"

#include <cctype>
#include <charconv>
#include <cmath>

#include "common/format.hpp"
#include "common/json_value.hpp"
#include "common/sha256.hpp"
#include "golden/metal_png.hpp"

namespace quev::golden::detail {
namespace {

using common::JsonValue;

std::string Str(int64_t v) { return std::to_string(v); }

std::string KindName(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "a bool";
    case JsonValue::Kind::Number:
      return "number " + v.text;
    case JsonValue::Kind::String:
      return "a string";
    case JsonValue::Kind::Array:
      return "an array";
    case JsonValue::Kind::Object:
      return "an object";
  }
  return "a value";
}

std::string TypeError(const JsonValue& v, std::string_view want) {
  return "cannot read " + KindName(v) + " as " + std::string(want);
}

std::string InField(std::string_view key, const std::string& e) {
  if (e.starts_with("field \"")) return "field \"" + std::string(key) + "." + e.substr(7);
  return "field \"" + std::string(key) + "\": " + e;
}

// Plain values; null and absent members leave the zero value.
std::string Read(const JsonValue& v, std::string& out) {
  if (v.kind != JsonValue::Kind::String) return TypeError(v, "a string");
  out = v.text;
  return "";
}

std::string Read(const JsonValue& v, bool& out) {
  if (v.kind != JsonValue::Kind::Bool) return TypeError(v, "a bool");
  out = v.boolean;
  return "";
}

// Integers read their literal: fractions, exponents and values beyond 64 bits fail.
std::string Read(const JsonValue& v, int64_t& out) {
  if (v.kind != JsonValue::Kind::Number || v.text.find_first_of(".eE") != std::string::npos)
    return TypeError(v, "an integer");
  const char* end = v.text.data() + v.text.size();
  auto [p, ec] = std::from_chars(v.text.data(), end, out);
  if (ec != std::errc() || p != end) return "number " + v.text + " is out of range for 64-bit integer";
  return "";
}

std::string Read(const JsonValue& v, double& out) {
  if (v.kind != JsonValue::Kind::Number) return TypeError(v, "a real");
  if (!std::isfinite(v.number)) return "number " + v.text + " is out of range for a real";
  out = v.number;
  return "";
}

// A point fills element by element; missing numbers stay 0, extra ones are ignored.
std::string Read(const JsonValue& v, std::array<double, 2>& out) {
  out = {};
  if (v.IsNull()) return "";
  if (v.kind != JsonValue::Kind::Array) return TypeError(v, "an array");
  for (size_t i = 0; i < out.size() && i < v.items.size(); ++i) {
    if (v.items[i].IsNull()) continue;
    if (std::string e = Read(v.items[i], out[i]); !e.empty()) return InField(Str(static_cast<int64_t>(i)), e);
  }
  return "";
}

std::string Read(const JsonValue& v, std::optional<std::array<double, 2>>& out) {
  out.reset();
  if (v.IsNull()) return "";
  std::array<double, 2> p{};
  if (std::string e = Read(v, p); !e.empty()) return e;
  out = p;
  return "";
}

template <class T>
std::string Read(const JsonValue& v, std::vector<T>& out);

template <class T>
std::string Field(const JsonValue& obj, std::string_view key, T& out) {
  out = T{};
  const JsonValue* m = obj.Find(key);
  if (m == nullptr || m->IsNull()) return "";
  if (std::string e = Read(*m, out); !e.empty()) return InField(key, e);
  return "";
}

std::string ExpectObject(const JsonValue& v) {
  if (v.IsNull() || v.kind == JsonValue::Kind::Object) return "";
  return TypeError(v, "an object");
}

std::string Read(const JsonValue& v, RawRegion& r) {
  if (std::string e = ExpectObject(v); !e.empty()) return e;
  for (const std::string& e : {Field(v, "target", r.Target), Field(v, "kind", r.Kind), Field(v, "p0", r.P0),
                               Field(v, "p1", r.P1), Field(v, "points", r.Points)})
    if (!e.empty()) return e;
  return "";
}

// A list reads as empty when null; null elements keep their zero value.
template <class T>
std::string Read(const JsonValue& v, std::vector<T>& out) {
  out.clear();
  if (v.IsNull()) return "";
  if (v.kind != JsonValue::Kind::Array) return TypeError(v, "an array");
  out.resize(v.items.size());
  for (size_t i = 0; i < v.items.size(); ++i) {
    if (v.items[i].IsNull()) continue;
    if (std::string e = Read(v.items[i], out[i]); !e.empty()) return InField(Str(static_cast<int64_t>(i)), e);
  }
  return "";
}

struct RawBoard {
  std::string Format;
  int64_t Version = 0;
  std::string Model;
  int64_t Width = 0, Height = 0;
  int64_t Channel = 0, Low = 0, High = 0;
  bool OutRange = false;
  int64_t Padding = 0, SRInset = 0;
  std::string Metal, Sha256, Created;
  std::vector<RawRegion> UserMask;
};

std::string Read(const JsonValue& v, RawBoard& b) {
  if (std::string e = ExpectObject(v); !e.empty()) return e;
  for (const std::string& e :
       {Field(v, "format", b.Format), Field(v, "version", b.Version), Field(v, "model", b.Model),
        Field(v, "width", b.Width), Field(v, "height", b.Height), Field(v, "channel", b.Channel),
        Field(v, "low", b.Low), Field(v, "high", b.High), Field(v, "outRange", b.OutRange),
        Field(v, "padding", b.Padding), Field(v, "srInset", b.SRInset), Field(v, "metal", b.Metal),
        Field(v, "sha256", b.Sha256), Field(v, "created", b.Created), Field(v, "userMask", b.UserMask)})
    if (!e.empty()) return e;
  return "";
}

// A plain file name of the board's folder: no parent step, no separator, no drive prefix.
bool PlainName(const std::string& n) {
  if (n.empty() || n.find("..") != std::string::npos) return false;
  if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos) return false;
  if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') return false;
  return true;
}

Failure Fail(std::string message) { return {std::move(message), ""}; }
Failure Wrapped(const std::string& cause) { return {"golden: " + cause, cause}; }

std::optional<ShapeKind> ParseKind(std::string_view s) {
  if (s == "rect") return ShapeKind::Rect;
  if (s == "ellipse") return ShapeKind::Ellipse;
  if (s == "polygon") return ShapeKind::Polygon;
  return std::nullopt;
}

Failure DecodeRegions(const std::vector<RawRegion>& raw, UserMask& u) {
  if (raw.size() > kMaxRegions)
    return Fail("golden: " + Str(static_cast<int64_t>(raw.size())) + " user regions, want at most " +
                Str(static_cast<int64_t>(kMaxRegions)));
  for (size_t i = 0; i < raw.size(); ++i) {
    const RawRegion& r = raw[i];
    const std::string at = "golden: user region " + Str(static_cast<int64_t>(i)) + ": ";
    const auto target = ParseTarget(r.Target);
    if (!target) return Fail(at + "unknown target " + common::Quote(r.Target));
    const auto kind = ParseKind(r.Kind);
    if (!kind) return Fail(at + "unknown kind " + common::Quote(r.Kind));
    Region region{*target, Shape{*kind, {}, {}, {}}};
    if (*kind == ShapeKind::Polygon) {
      if (r.Points.empty()) return Fail(at + "missing points");
      for (const auto& p : r.Points) region.Shape.Points.push_back({p[0], p[1]});
    } else {
      if (!r.P0 || !r.P1) return Fail(at + "missing corners");
      region.Shape.P0 = {(*r.P0)[0], (*r.P0)[1]};
      region.Shape.P1 = {(*r.P1)[0], (*r.P1)[1]};
    }
    if (!region.Valid()) return Fail("golden: invalid user region " + Str(static_cast<int64_t>(i)));
    u.Regions.push_back(std::move(region));
  }
  return {};
}

}  // namespace

std::string CheckSize(int64_t w, int64_t h) {
  // A larger declared size is refused before any allocation.
  if (!MaskSizeFits(w, h))
    return "golden: bad size " + Str(w) + "x" + Str(h);
  return "";
}

std::string CheckSettings(const Settings& s) {
  if (s.Low < 0 || s.Low > kMaxGrey || s.High < 0 || s.High > kMaxGrey)
    return "golden: range " + Str(s.Low) + ".." + Str(s.High) + " out of 0..255";
  if (s.Low > s.High) return "golden: low " + Str(s.Low) + " > high " + Str(s.High);
  if (s.Padding < 0 || s.Padding > kMaxBoardPad || s.SRInset < 0 || s.SRInset > kMaxBoardPad)
    return "golden: padding " + Str(s.Padding) + " / inset " + Str(s.SRInset) + " out of 0.." + Str(kMaxBoardPad);
  return "";
}

Failure DecodeDescription(std::string_view json, Description& out) {
  JsonValue root;
  if (std::string e = common::detail::ParseJsonInto(json, common::kMaxJsonBytes, root); !e.empty()) return Wrapped(e);
  RawBoard raw;
  if (std::string e = Read(root, raw); !e.empty()) return Wrapped("json: " + e);
  if (raw.Format != kGoldenFormat) return Fail("golden: unknown format " + common::Quote(raw.Format));
  if (raw.Version != kGoldenVersion) return Fail("golden: unsupported version " + Str(raw.Version));
  if (std::string e = CheckSize(raw.Width, raw.Height); !e.empty()) return Fail(e);
  const Settings settings{raw.Channel, raw.Low, raw.High, raw.OutRange, raw.Padding, raw.SRInset};
  if (std::string e = CheckSettings(settings); !e.empty()) return Fail(e);
  if (!PlainName(raw.Metal)) return Fail("golden: bad metal file name " + common::Quote(raw.Metal));
  out = Description{std::move(raw.Model), settings, raw.Width, raw.Height, std::move(raw.Metal),
                    std::move(raw.Sha256), std::move(raw.UserMask)};
  return {};
}

Failure DecodeBoard(const Description& d, std::string_view png, Board& out) {
  MetalPicture pic;
  if (std::string e = DecodeMetalPng(png, d.Width, d.Height, pic); !e.empty()) return Wrapped(e);
  if (pic.Width != d.Width || pic.Height != d.Height)
    return Fail("golden: png size " + Str(pic.Width) + "x" + Str(pic.Height) + ", want " + Str(d.Width) + "x" +
                Str(d.Height));
  std::string sha = d.Sha256;
  for (char& c : sha) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (common::Sha256Hex(pic.Set.data(), pic.Set.size()) != sha) return Fail("golden: mask sha256 mismatch");
  UserMask user;
  if (Failure f = DecodeRegions(d.UserMask, user); f.Failed()) return f;
  out = Board{d.Model, d.Settings, Mask{d.Width, d.Height, std::move(pic.Set)}, std::move(user)};
  return {};
}

}  // namespace quev::golden::detail
