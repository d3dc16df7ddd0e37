// The scenario XML file. The writer is our own, so the escapes and layout are exactly the file's;
// pugixml reads, without expanding anything beyond the standard entities.
#include "snap/scenario_xml.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/format.hpp"
#include "common/fsio.hpp"
#include "common/gzip.hpp"
#include "common/utf8.hpp"
#include "snap/atomic.hpp"

namespace quev::snap {

using common::Errorf;
using common::Fail;
using common::Quote;
using common::First;
using common::Status;

namespace {

// ---- names of enumerations

constexpr std::array<std::string_view, 2> kKindNames{"bright", "dark"};
constexpr std::array<std::string_view, 5> kShapeNames{"spot", "line", "rect", "ellipse", "polygon"};
constexpr std::array<std::string_view, 3> kAmplitudeNames{"absolute", "relative", "target"};
constexpr std::array<std::string_view, 2> kProfileNames{"linear", "gaussian"};
constexpr std::array<std::string_view, 2> kSceneModeNames{"material", "texture"};
constexpr std::array<std::string_view, 4> kMaterialNames{"base", "sr", "open", "metal"};
constexpr std::array<std::string_view, 4> kLightColorNames{"red", "green", "blue", "white"};

template <size_t N>
std::string NameOr(const std::array<std::string_view, N>& names, int64_t code, bool decimal_fallback) {
  if (code >= 0 && static_cast<size_t>(code) < N) return std::string(names[static_cast<size_t>(code)]);
  return decimal_fallback ? std::to_string(code) : std::string(names[0]);
}

// A name in any letter case, the single digit of a code, or empty for code 0.
template <size_t N>
common::Result<int64_t> ParseName(const std::array<std::string_view, N>& names, std::string_view text,
                                  std::string_view what) {
  if (text.empty()) return 0;
  for (size_t i = 0; i < N; ++i) {
    if (common::EqualFold(text, names[i])) return static_cast<int64_t>(i);
  }
  if (text.size() == 1 && text[0] >= '0' && static_cast<size_t>(text[0] - '0') < N) return text[0] - '0';
  return Fail(Errorf("snap: unknown {} {}", what, Quote(text)));
}

// Material names, or any decimal integer 0..3 with a sign or leading zeros.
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

// ---- value syntax

std::string Real(double v) { return common::FormatReal(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }

std::string ValueError(std::string_view elem, std::string_view attr, std::string_view what, std::string_view text) {
  return fmt::format("snap: xml: {} {}: invalid {} {}", elem, attr, what, Quote(text));
}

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

// ---- reading attributes of one element

class Reader {
 public:
  explicit Reader(pugi::xml_node n) : n_(n) {}

  std::string_view Text(const char* name) const { return n_.attribute(name).value(); }
  bool Has(const char* name) const { return static_cast<bool>(n_.attribute(name)); }

  Status Str(const char* name, std::string& out) const {
    out = Text(name);
    return {};
  }
  Status Int(const char* name, int64_t& out) const {
    auto r = ParseInt(Text(name), true, INT64_MIN, INT64_MAX);
    if (!r) return Fail(common::Error(ValueError(n_.name(), name, "integer", Text(name))));
    out = *r;
    return {};
  }
  Status Uint(const char* name, uint32_t& out) const {
    auto r = ParseInt(Text(name), false, 0, UINT32_MAX);
    if (!r) return Fail(common::Error(ValueError(n_.name(), name, "unsigned integer", Text(name))));
    out = static_cast<uint32_t>(*r);
    return {};
  }
  Status Real(const char* name, double& out) const {
    if (common::Trim(Text(name)).empty()) {
      out = 0;
      return {};
    }
    auto r = ParseReal(Text(name));
    if (!r) return Fail(common::Error(ValueError(n_.name(), name, "real", Text(name))));
    out = *r;
    return {};
  }
  Status Bool(const char* name, bool& out) const {
    auto r = ParseBool(Text(name));
    if (!r) return Fail(common::Error(ValueError(n_.name(), name, "boolean", Text(name))));
    out = *r;
    return {};
  }
  template <size_t N>
  Status Enum(const std::array<std::string_view, N>& names, const char* name, std::string_view what,
              int64_t& out) const {
    auto r = ParseName(names, Text(name), what);
    if (!r) return Fail(r.error());
    out = *r;
    return {};
  }
  Status Material(const char* name, int64_t& out) const {
    auto r = MaterialIndex(Text(name));
    if (!r) return Fail(r.error());
    out = *r;
    return {};
  }
  Status Color(const char* name, std::array<double, 3>& out) const {
    auto r = detail::ParseColor(Text(name));
    if (!r) return Fail(r.error());
    out = *r;
    return {};
  }

 private:
  pugi::xml_node n_;
};

// ---- element tree for writing

struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<Node> children;

  Node& Attr(std::string k, std::string v) {
    attrs.emplace_back(std::move(k), std::move(v));
    return *this;
  }
  Node& Add(std::string child) {
    children.push_back(Node{std::move(child), {}, {}});
    return children.back();
  }
};

// Attribute text with the file's escapes; invalid UTF-8 and characters XML cannot hold
// become U+FFFD.
void AppendEscaped(std::string& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "&#34;"; break;
        case '\'': out += "&#39;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        case '\r': out += "&#xD;"; break;
        default:
          if (c < 0x20) {
            out += "\xef\xbf\xbd";
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    auto [r, n] = common::DecodeRune(s.substr(i));
    if ((r == common::kRuneError && n == 1) || r == 0xfffe || r == 0xffff) {
      out += "\xef\xbf\xbd";
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
}

void Write(std::string& out, const Node& n, int depth, bool indent) {
  if (indent) out.append(static_cast<size_t>(depth) * 2, ' ');
  out += '<';
  out += n.name;
  for (const auto& [k, v] : n.attrs) {
    out += ' ';
    out += k;
    out += "=\"";
    AppendEscaped(out, v);
    out += '"';
  }
  out += '>';
  if (!n.children.empty()) {
    if (indent) out += '\n';
    for (const auto& c : n.children) Write(out, c, depth + 1, indent);
    if (indent) out.append(static_cast<size_t>(depth) * 2, ' ');
  }
  out += "</";
  out += n.name;
  out += '>';
  if (indent) out += '\n';
}

void RowsToXml(Node& parent, std::string name, const Table& t) {
  Node& rows = parent.Add(std::move(name));
  for (size_t i = 0; i < t.size(); ++i) {
    rows.Add("row")
        .Attr("material", std::string(kMaterialNames[i]))
        .Attr("r", Real(t[i][0]))
        .Attr("g", Real(t[i][1]))
        .Attr("b", Real(t[i][2]));
  }
}

void DefectToXml(Node& strokes, bool enabled, bool automatic, const Defect& d) {
  Node& e = strokes.Add("defect");
  e.Attr("enabled", Bool(enabled))
      .Attr("auto", Bool(automatic))
      .Attr("kind", NameOr(kKindNames, d.Kind, false))
      .Attr("shape", NameOr(kShapeNames, d.Shape, false))
      .Attr("x", Real(d.X))
      .Attr("y", Real(d.Y))
      .Attr("x2", Real(d.X2))
      .Attr("y2", Real(d.Y2))
      .Attr("radius", Real(d.Radius))
      .Attr("deltaGv", Real(d.DeltaGv))
      .Attr("softness", Real(d.Softness))
      .Attr("amplitude", NameOr(kAmplitudeNames, d.Amplitude, false))
      .Attr("relativePct", Real(d.RelativePct))
      .Attr("targetGv", Real(d.TargetGv))
      .Attr("hasTarget", Bool(d.HasTarget))
      .Attr("profile", NameOr(kProfileNames, d.Profile, false))
      .Attr("grain", Real(d.Grain))
      .Attr("seed", std::to_string(d.Seed))
      .Attr("color", d.HasColor ? detail::FormatColor(d.Color) : "");
  for (const auto& p : d.Points) e.Add("p").Attr("x", Real(p.X)).Attr("y", Real(p.Y));
}

void SceneToXml(Node& strokes, bool enabled, bool automatic, const SceneStroke& s) {
  strokes.Add("scene")
      .Attr("enabled", Bool(enabled))
      .Attr("auto", Bool(automatic))
      .Attr("mode", NameOr(kSceneModeNames, s.Mode, false))
      .Attr("shape", NameOr(kShapeNames, s.Shape, false))
      .Attr("x", Real(s.X))
      .Attr("y", Real(s.Y))
      .Attr("x2", Real(s.X2))
      .Attr("y2", Real(s.Y2))
      .Attr("radius", Real(s.Radius))
      .Attr("material", NameOr(kMaterialNames, s.Material, true))
      .Attr("factor", Real(s.Factor));
}

Node ScenarioToXml(const Scenario& s) {
  Node root{std::string(kScenarioFormat), {}, {}};
  root.Attr("format", std::string(kScenarioFormat))
      .Attr("version", "1")
      .Attr("producer", s.Producer)
      .Attr("created", s.Created)
      .Attr("note", s.Note);
  const ModelRef& m = s.Model;
  root.Add("model")
      .Attr("id", m.ID)
      .Attr("host", m.Host)
      .Attr("model", m.Model)
      .Attr("side", m.Side)
      .Attr("version", m.Version)
      .Attr("metal", m.Metal)
      .Attr("sr", m.SR)
      .Attr("open", m.Open)
      .Attr("median", m.Median)
      .Attr("width", std::to_string(s.Width))
      .Attr("height", std::to_string(s.Height));
  const Product& p = s.Recipe.Product;
  Node& prod = root.Add("product");
  prod.Attr("enabled", Bool(p.Enabled)).Attr("seed", std::to_string(p.Seed)).Attr("strength", Real(p.Strength));
  for (size_t i = 0; i < p.Materials.size(); ++i) {
    prod.Add("material")
        .Attr("name", std::string(kMaterialNames[i]))
        .Attr("sigma", Real(p.Materials[i].Sigma))
        .Attr("length", Real(p.Materials[i].Length))
        .Attr("grain", Real(p.Materials[i].Grain));
  }
  const Light& l = s.Recipe.Light;
  Node& light = root.Add("light");
  light.Attr("gain", Real(l.Gain)).Attr("offset", Real(l.Offset)).Attr("textureStrength", Real(l.TextureStrength));
  for (const auto& c : l.Channels) {
    light.Add("channel")
        .Attr("color", NameOr(kLightColorNames, c.Color, true))
        .Attr("value", Real(c.Value))
        .Attr("enable", Bool(c.Enable));
  }
  RowsToXml(light, "reflectance", l.Reflectance);
  if (l.Crosstalk) RowsToXml(light, "crosstalk", *l.Crosstalk);
  const Noise& n = s.Recipe.Noise;
  root.Add("noise")
      .Attr("readSigma", Real(n.ReadSigma))
      .Attr("shotGain", Real(n.ShotGain))
      .Attr("seed", std::to_string(n.Seed));
  if (const auto& w = s.Recipe.Warp) {
    root.Add("warp")
        .Attr("tx", Real(w->Tx))
        .Attr("ty", Real(w->Ty))
        .Attr("thetaDeg", Real(w->ThetaDeg))
        .Attr("scale", Real(w->Scale))
        .Attr("shearX", Real(w->ShearX))
        .Attr("shearY", Real(w->ShearY))
        .Attr("tiltX", Real(w->TiltX))
        .Attr("tiltY", Real(w->TiltY))
        .Attr("bendAmplitude", Real(w->BendAmplitude))
        .Attr("bendWavelength", Real(w->BendWavelength));
  }
  Node& strokes = root.Add("strokes");
  for (const auto& e : s.Strokes) {
    if (e.GV) {
      DefectToXml(strokes, e.Enabled, e.Auto, *e.GV);
    } else if (e.Scene) {
      SceneToXml(strokes, e.Enabled, e.Auto, *e.Scene);
    }
  }
  if (const auto& st = s.Studio) {
    Node& studio = root.Add("studio");
    studio.Attr("view", st->View)
        .Attr("channel", st->Channel)
        .Attr("showMarks", Bool(st->ShowMarks))
        .Attr("tool", std::to_string(st->Tool));
    const StudioBrush& b = st->Brush;
    studio.Add("brush")
        .Attr("radius", Real(b.Radius))
        .Attr("deltaGv", Real(b.DeltaGv))
        .Attr("softness", Real(b.Softness))
        .Attr("amplitude", NameOr(kAmplitudeNames, b.Amplitude, false))
        .Attr("relativePct", Real(b.RelativePct))
        .Attr("targetBright", Real(b.TargetBright))
        .Attr("targetDark", Real(b.TargetDark))
        .Attr("profile", NameOr(kProfileNames, b.Profile, false))
        .Attr("grain", Real(b.Grain))
        .Attr("foreignMaterial", std::to_string(b.ForeignMaterial))
        .Attr("contaminationFact", Real(b.ContaminationFact))
        .Attr("useColor", Bool(b.UseColor))
        .Attr("color", detail::FormatColor(b.Color));
    const StudioRandom& r = st->Random;
    studio.Add("random")
        .Attr("count", std::to_string(r.Count))
        .Attr("seed", std::to_string(r.Seed))
        .Attr("kind", std::to_string(r.Kind))
        .Attr("shape", std::to_string(r.Shape))
        .Attr("radiusMin", Real(r.RadiusMin))
        .Attr("radiusMax", Real(r.RadiusMax))
        .Attr("valueMin", Real(r.ValueMin))
        .Attr("valueMax", Real(r.ValueMax))
        .Attr("material", std::to_string(r.Material));
    const StudioAuto& a = st->Auto;
    studio.Add("auto")
        .Attr("count", std::to_string(a.Count))
        .Attr("seed", std::to_string(a.Seed))
        .Attr("strokeSeed", std::to_string(a.StrokeSeed))
        .Attr("productLenScale", Real(a.ProductLenScale))
        .Attr("productDraw", std::to_string(a.ProductDraw));
    const StudioOutput& o = st->Output;
    studio.Add("output")
        .Attr("dir", o.Dir)
        .Attr("channels", detail::ChannelsString(o.Channels))
        .Attr("good", Bool(o.Good))
        .Attr("recipeOnly", Bool(o.RecipeOnly));
  }
  return root;
}

// ---- reading

Status RowsFromXml(pugi::xml_node rows, Table& t) {
  t = {};
  for (pugi::xml_node row : rows.children("row")) {
    Reader r(row);
    int64_t i = 0;
    if (auto st = r.Material("material", i); !st) return st;
    auto& dst = t[static_cast<size_t>(i)];
    if (auto st = common::First({r.Real("r", dst[0]), r.Real("g", dst[1]), r.Real("b", dst[2])}); !st) return st;
  }
  return {};
}

// Enabled when the attribute is absent; present but empty means disabled.
Status EnabledFlag(const Reader& r, bool& out) {
  if (!r.Has("enabled")) {
    out = true;
    return {};
  }
  return r.Bool("enabled", out);
}

common::Result<StrokeEntry> DefectFromXml(pugi::xml_node n) {
  Reader r(n);
  StrokeEntry e;
  Defect d;
  Status st = common::First({r.Enum(kKindNames, "kind", "defect kind", d.Kind), r.Enum(kShapeNames, "shape", "shape", d.Shape),
                     r.Enum(kAmplitudeNames, "amplitude", "amplitude", d.Amplitude),
                     r.Enum(kProfileNames, "profile", "profile", d.Profile)});
  if (!st) return Fail(st.error());
  st = common::First({r.Real("x", d.X), r.Real("y", d.Y), r.Real("x2", d.X2), r.Real("y2", d.Y2), r.Real("radius", d.Radius),
              r.Real("deltaGv", d.DeltaGv), r.Real("softness", d.Softness), r.Real("relativePct", d.RelativePct),
              r.Real("targetGv", d.TargetGv), r.Bool("hasTarget", d.HasTarget), r.Real("grain", d.Grain),
              r.Uint("seed", d.Seed), EnabledFlag(r, e.Enabled), r.Bool("auto", e.Auto)});
  if (!st) return Fail(st.error());
  if (!r.Text("color").empty()) {
    if (st = r.Color("color", d.Color); !st) return Fail(st.error());
    d.HasColor = true;
  }
  for (pugi::xml_node p : n.children("p")) {
    Reader pr(p);
    Point pt;
    if (st = common::First({pr.Real("x", pt.X), pr.Real("y", pt.Y)}); !st) return Fail(st.error());
    d.Points.push_back(pt);
  }
  e.GV = std::move(d);
  return e;
}

common::Result<StrokeEntry> SceneFromXml(pugi::xml_node n) {
  Reader r(n);
  StrokeEntry e;
  SceneStroke s;
  Status st = common::First({r.Enum(kSceneModeNames, "mode", "scene mode", s.Mode), r.Enum(kShapeNames, "shape", "shape", s.Shape),
                     r.Material("material", s.Material)});
  if (!st) return Fail(st.error());
  st = common::First({r.Real("x", s.X), r.Real("y", s.Y), r.Real("x2", s.X2), r.Real("y2", s.Y2), r.Real("radius", s.Radius),
              r.Real("factor", s.Factor), EnabledFlag(r, e.Enabled), r.Bool("auto", e.Auto)});
  if (!st) return Fail(st.error());
  e.Scene = s;
  return e;
}

common::Result<Studio> StudioFromXml(pugi::xml_node n) {
  Reader r(n);
  Studio s;
  Status st = common::First({r.Str("view", s.View), r.Str("channel", s.Channel), r.Bool("showMarks", s.ShowMarks),
                     r.Int("tool", s.Tool)});
  if (!st) return Fail(st.error());
  if (pugi::xml_node b = n.child("brush")) {
    Reader br(b);
    StudioBrush& x = s.Brush;
    st = common::First({br.Enum(kAmplitudeNames, "amplitude", "amplitude", x.Amplitude),
                br.Enum(kProfileNames, "profile", "profile", x.Profile), br.Color("color", x.Color),
                br.Real("radius", x.Radius), br.Real("deltaGv", x.DeltaGv), br.Real("softness", x.Softness),
                br.Real("relativePct", x.RelativePct), br.Real("targetBright", x.TargetBright),
                br.Real("targetDark", x.TargetDark), br.Real("grain", x.Grain),
                br.Int("foreignMaterial", x.ForeignMaterial), br.Real("contaminationFact", x.ContaminationFact),
                br.Bool("useColor", x.UseColor)});
    if (!st) return Fail(st.error());
  }
  if (pugi::xml_node rn = n.child("random")) {
    Reader rr(rn);
    StudioRandom& x = s.Random;
    st = common::First({rr.Int("count", x.Count), rr.Uint("seed", x.Seed), rr.Int("kind", x.Kind), rr.Int("shape", x.Shape),
                rr.Real("radiusMin", x.RadiusMin), rr.Real("radiusMax", x.RadiusMax), rr.Real("valueMin", x.ValueMin),
                rr.Real("valueMax", x.ValueMax), rr.Int("material", x.Material)});
    if (!st) return Fail(st.error());
  }
  if (pugi::xml_node an = n.child("auto")) {
    Reader ar(an);
    StudioAuto& x = s.Auto;
    st = common::First({ar.Int("count", x.Count), ar.Uint("seed", x.Seed), ar.Uint("strokeSeed", x.StrokeSeed),
                ar.Real("productLenScale", x.ProductLenScale), ar.Int("productDraw", x.ProductDraw)});
    if (!st) return Fail(st.error());
  }
  if (pugi::xml_node on = n.child("output")) {
    Reader orr(on);
    StudioOutput& x = s.Output;
    st = common::First({orr.Str("dir", x.Dir), orr.Bool("good", x.Good), orr.Bool("recipeOnly", x.RecipeOnly)});
    if (!st) return Fail(st.error());
    x.Channels = detail::ParseChannels(orr.Text("channels"));
  }
  return s;
}

common::Result<Scenario> ScenarioFromXml(pugi::xml_node root) {
  Scenario s;
  Reader rr(root);
  rr.Str("producer", s.Producer);
  rr.Str("created", s.Created);
  rr.Str("note", s.Note);
  Status st;
  if (pugi::xml_node m = root.child("model")) {
    Reader r(m);
    ModelRef& x = s.Model;
    st = common::First({r.Str("id", x.ID), r.Str("host", x.Host), r.Str("model", x.Model), r.Str("side", x.Side),
                r.Str("version", x.Version), r.Str("metal", x.Metal), r.Str("sr", x.SR), r.Str("open", x.Open),
                r.Str("median", x.Median), r.Int("width", s.Width), r.Int("height", s.Height)});
    if (!st) return Fail(st.error());
  }
  Recipe& rec = s.Recipe;
  if (pugi::xml_node p = root.child("product")) {
    Reader r(p);
    st = common::First({r.Bool("enabled", rec.Product.Enabled), r.Uint("seed", rec.Product.Seed),
                r.Real("strength", rec.Product.Strength)});
    if (!st) return Fail(st.error());
    for (pugi::xml_node mat : p.children("material")) {
      Reader mr(mat);
      int64_t i = 0;
      if (st = mr.Material("name", i); !st) return Fail(st.error());
      Material& x = rec.Product.Materials[static_cast<size_t>(i)];
      if (st = common::First({mr.Real("sigma", x.Sigma), mr.Real("length", x.Length), mr.Real("grain", x.Grain)}); !st) {
        return Fail(st.error());
      }
    }
  }
  if (pugi::xml_node l = root.child("light")) {
    Reader r(l);
    Light& x = rec.Light;
    st = common::First({r.Real("gain", x.Gain), r.Real("offset", x.Offset), r.Real("textureStrength", x.TextureStrength)});
    if (!st) return Fail(st.error());
    for (pugi::xml_node c : l.children("channel")) {
      Reader cr(c);
      LightChannel ch;
      st = common::First({cr.Enum(kLightColorNames, "color", "light color", ch.Color), cr.Real("value", ch.Value),
                  cr.Bool("enable", ch.Enable)});
      if (!st) return Fail(st.error());
      x.Channels.push_back(ch);
    }
    if (pugi::xml_node t = l.child("reflectance")) {
      if (st = RowsFromXml(t, x.Reflectance); !st) return Fail(st.error());
    }
    if (pugi::xml_node t = l.child("crosstalk")) {
      Table tab{};
      if (st = RowsFromXml(t, tab); !st) return Fail(st.error());
      x.Crosstalk = tab;
    }
  }
  if (pugi::xml_node n = root.child("noise")) {
    Reader r(n);
    st = common::First({r.Real("readSigma", rec.Noise.ReadSigma), r.Real("shotGain", rec.Noise.ShotGain),
                r.Uint("seed", rec.Noise.Seed)});
    if (!st) return Fail(st.error());
  }
  if (pugi::xml_node w = root.child("warp")) {
    Reader r(w);
    Warp x;
    st = common::First({r.Real("tx", x.Tx), r.Real("ty", x.Ty), r.Real("thetaDeg", x.ThetaDeg), r.Real("scale", x.Scale),
                r.Real("shearX", x.ShearX), r.Real("shearY", x.ShearY), r.Real("tiltX", x.TiltX),
                r.Real("tiltY", x.TiltY), r.Real("bendAmplitude", x.BendAmplitude),
                r.Real("bendWavelength", x.BendWavelength)});
    if (!st) return Fail(st.error());
    rec.Warp = x;
  }
  if (pugi::xml_node strokes = root.child("strokes")) {
    for (pugi::xml_node c : strokes.children()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = c.name();
      if (name != "defect" && name != "scene") continue;
      auto e = name == "defect" ? DefectFromXml(c) : SceneFromXml(c);
      if (!e) return Fail(e.error());
      s.Strokes.push_back(std::move(*e));
    }
  }
  rec.Defects.clear();
  rec.SceneStrokes.clear();
  for (const auto& e : s.Strokes) {
    if (!e.Enabled) continue;
    if (e.GV) rec.Defects.push_back(*e.GV);
    if (e.Scene) rec.SceneStrokes.push_back(*e.Scene);
  }
  if (pugi::xml_node st_node = root.child("studio")) {
    auto studio = StudioFromXml(st_node);
    if (!studio) return Fail(studio.error());
    s.Studio = std::move(*studio);
  }
  return s;
}

std::string StripPrefix(const std::string& msg, std::string_view prefix) {
  return msg.starts_with(prefix) ? msg.substr(prefix.size()) : msg;
}

}  // namespace

namespace detail {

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

common::Result<std::string> MarshalScenarioCompact(const Scenario& s) {
  if (auto st = ValidateScenario(&s); !st) return Fail(st.error());
  std::string out;
  Write(out, ScenarioToXml(s), 0, false);
  return out;
}

}  // namespace detail

Status ValidateScenario(const Scenario* s) {
  if (s == nullptr) return Fail(common::Error("snap: nil scenario"));
  if (auto st = s->Meta().Validate(); !st) return st;
  for (size_t i = 0; i < s->Strokes.size(); ++i) {
    const StrokeEntry& e = s->Strokes[i];
    if (e.GV.has_value() == e.Scene.has_value()) {
      return Fail(Errorf("snap: stroke {}: exactly one of GV/Scene must be set", i));
    }
    if (e.GV) {
      if (auto st = detail::ValidateDefect(*e.GV); !st) {
        return Fail(common::Wrapf(st.error(), "snap: stroke {}: {}", i, st.error()));
      }
    } else {
      const SceneStroke& sc = *e.Scene;
      if (sc.Mode < 0 || sc.Mode > 1) return Fail(Errorf("snap: stroke {}: bad mode {}", i, sc.Mode));
      if (sc.Shape < 0 || sc.Shape > 4) return Fail(Errorf("snap: stroke {}: bad shape {}", i, sc.Shape));
      if (sc.Material < 0 || sc.Material > 3) return Fail(Errorf("snap: stroke {}: bad material {}", i, sc.Material));
    }
  }
  if (const auto& st = s->Studio) {
    if (!st->Channel.empty() && st->Channel != "red" && st->Channel != "green" && st->Channel != "blue") {
      return Fail(Errorf("snap: studio: bad channel {}", Quote(st->Channel)));
    }
    if (!st->View.empty() && st->View != "diff" && st->View != "test" && st->View != "golden") {
      return Fail(Errorf("snap: studio: bad view {}", Quote(st->View)));
    }
  }
  return {};
}

common::Result<std::string> MarshalScenario(const Scenario& s) {
  if (auto st = ValidateScenario(&s); !st) return Fail(st.error());
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Write(out, ScenarioToXml(s), 0, true);
  return out;
}

common::Result<Scenario> UnmarshalScenario(std::string_view data) {
  std::string inflated;
  if (common::IsGzip(data)) {
    auto z = common::Gunzip(data, kMaxDescriptionBytes);
    if (!z) return Fail(common::Wrapf(z.error(), "snap: gzip: {}", StripPrefix(z.error().Message(), "gzip: ")));
    inflated = std::move(*z);
    data = inflated;
  }
  if (data.size() > kMaxDescriptionBytes) {
    return Fail(Errorf("snap: xml: document of {} bytes exceeds {}", data.size(), kMaxDescriptionBytes));
  }
  // The parser passes any bytes through; texts must stay valid UTF-8 for every other format.
  if (!common::ValidUtf8(data)) return Fail(common::Error("snap: xml: invalid UTF-8"));
  if (static_cast<size_t>(std::count(data.begin(), data.end(), '<')) > 2 * kMaxXmlElements) {
    return Fail(Errorf("snap: xml: more than {} elements", kMaxXmlElements));
  }
  pugi::xml_document doc;
  // No DOCTYPE handling: only the standard entities and character references are decoded.
  const unsigned opts = (pugi::parse_default & ~pugi::parse_wconv_attribute);
  pugi::xml_parse_result res = doc.load_buffer(data.data(), data.size(), opts, pugi::encoding_utf8);
  if (!res) return Fail(Errorf("snap: xml: {} at offset {}", res.description(), res.offset));
  pugi::xml_node root = doc.document_element();
  if (!root) return Fail(common::Error("snap: xml: no root element, want <quev-scenario>"));
  if (std::string_view(root.name()) != kScenarioFormat) {
    return Fail(Errorf("snap: xml: root element is <{}>, want <{}>", root.name(), kScenarioFormat));
  }
  Reader rr(root);
  if (rr.Text("format") != kScenarioFormat) {
    return Fail(Errorf("snap: bad format {}, want {}", Quote(rr.Text("format")), Quote(kScenarioFormat)));
  }
  int64_t version = 0;
  if (auto st = rr.Int("version", version); !st) return Fail(st.error());
  if (version != 1) return Fail(Errorf("snap: unsupported version {}, want 1..{}", version, 1));
  auto s = ScenarioFromXml(root);
  if (!s) return Fail(s.error());
  if (auto st = ValidateScenario(&*s); !st) return Fail(st.error());
  return s;
}

Status WriteScenario(const std::filesystem::path& path, const Scenario& s) {
  if (auto st = ValidateScenario(&s); !st) return st;
  std::string bytes;
  if (common::ToLower(path.string()).ends_with(".gz")) {
    auto compact = detail::MarshalScenarioCompact(s);
    if (!compact) return Fail(compact.error());
    auto z = common::Gzip(*compact, 9);
    if (!z) return Fail(z.error());
    bytes = std::move(*z);
  } else {
    auto plain = MarshalScenario(s);
    if (!plain) return Fail(plain.error());
    bytes = std::move(*plain);
  }
  return WriteFileAtomic(path, bytes);
}

common::Result<Scenario> ReadScenario(const std::filesystem::path& path) {
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  if (ec) return Fail(common::SystemError("stat", path.string(), ec.value()));
  const std::filesystem::path file = std::filesystem::is_directory(st) ? path / kScenarioFile : path;
  auto bytes = common::ReadFile(file, kMaxDescriptionBytes);
  if (!bytes) return Fail(bytes.error());
  return UnmarshalScenario(*bytes);
}

}  // namespace quev::snap
