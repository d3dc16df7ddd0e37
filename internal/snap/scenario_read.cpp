// Reading the scenario file: pugixml parses, without expanding anything beyond the standard
// entities, and each element's attributes are read with the file's value syntax.
#include <pugixml.hpp>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "common/format.hpp"
#include "common/utf8.hpp"
#include "snap/description.hpp"
#include "snap/scenario_names.hpp"
#include "snap/scenario_values.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::snap {

using common::Errorf;
using common::Fail;
using common::First;
using common::Quote;
using common::Status;
using namespace detail;

namespace {

std::string ValueError(std::string_view elem, std::string_view attr, std::string_view what, std::string_view text) {
  return fmt::format("snap: xml: {} {}: invalid {} {}", elem, attr, what, Quote(text));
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

// ---- elements

Status RowsFromXml(pugi::xml_node rows, Table& t) {
  t = {};
  for (pugi::xml_node row : rows.children("row")) {
    Reader r(row);
    int64_t i = 0;
    if (auto st = r.Material("material", i); !st) return st;
    auto& dst = t[static_cast<size_t>(i)];
    if (auto st = First({r.Real("r", dst[0]), r.Real("g", dst[1]), r.Real("b", dst[2])}); !st) return st;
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
  Status st = First({r.Enum(kKindNames, "kind", "defect kind", d.Kind), r.Enum(kShapeNames, "shape", "shape", d.Shape),
                     r.Enum(kAmplitudeNames, "amplitude", "amplitude", d.Amplitude),
                     r.Enum(kProfileNames, "profile", "profile", d.Profile)});
  if (!st) return Fail(st.error());
  st = First({r.Real("x", d.X), r.Real("y", d.Y), r.Real("x2", d.X2), r.Real("y2", d.Y2), r.Real("radius", d.Radius),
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
    if (st = First({pr.Real("x", pt.X), pr.Real("y", pt.Y)}); !st) return Fail(st.error());
    d.Points.push_back(pt);
  }
  e.GV = std::move(d);
  return e;
}

common::Result<StrokeEntry> SceneFromXml(pugi::xml_node n) {
  Reader r(n);
  StrokeEntry e;
  SceneStroke s;
  Status st = First({r.Enum(kSceneModeNames, "mode", "scene mode", s.Mode), r.Enum(kShapeNames, "shape", "shape", s.Shape),
                     r.Material("material", s.Material)});
  if (!st) return Fail(st.error());
  st = First({r.Real("x", s.X), r.Real("y", s.Y), r.Real("x2", s.X2), r.Real("y2", s.Y2), r.Real("radius", s.Radius),
              r.Real("factor", s.Factor), EnabledFlag(r, e.Enabled), r.Bool("auto", e.Auto)});
  if (!st) return Fail(st.error());
  e.Scene = s;
  return e;
}

common::Result<Studio> StudioFromXml(pugi::xml_node n) {
  Reader r(n);
  Studio s;
  Status st = First({r.Str("view", s.View), r.Str("channel", s.Channel), r.Bool("showMarks", s.ShowMarks),
                     r.Int("tool", s.Tool)});
  if (!st) return Fail(st.error());
  if (pugi::xml_node b = n.child("brush")) {
    Reader br(b);
    StudioBrush& x = s.Brush;
    st = First({br.Enum(kAmplitudeNames, "amplitude", "amplitude", x.Amplitude),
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
    st = First({rr.Int("count", x.Count), rr.Uint("seed", x.Seed), rr.Int("kind", x.Kind), rr.Int("shape", x.Shape),
                rr.Real("radiusMin", x.RadiusMin), rr.Real("radiusMax", x.RadiusMax), rr.Real("valueMin", x.ValueMin),
                rr.Real("valueMax", x.ValueMax), rr.Int("material", x.Material)});
    if (!st) return Fail(st.error());
  }
  if (pugi::xml_node an = n.child("auto")) {
    Reader ar(an);
    StudioAuto& x = s.Auto;
    st = First({ar.Int("count", x.Count), ar.Uint("seed", x.Seed), ar.Uint("strokeSeed", x.StrokeSeed),
                ar.Real("productLenScale", x.ProductLenScale), ar.Int("productDraw", x.ProductDraw)});
    if (!st) return Fail(st.error());
  }
  if (pugi::xml_node on = n.child("output")) {
    Reader orr(on);
    StudioOutput& x = s.Output;
    st = First({orr.Str("dir", x.Dir), orr.Bool("good", x.Good), orr.Bool("recipeOnly", x.RecipeOnly)});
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
    st = First({r.Str("id", x.ID), r.Str("host", x.Host), r.Str("model", x.Model), r.Str("side", x.Side),
                r.Str("version", x.Version), r.Str("metal", x.Metal), r.Str("sr", x.SR), r.Str("open", x.Open),
                r.Str("median", x.Median), r.Int("width", s.Width), r.Int("height", s.Height)});
    if (!st) return Fail(st.error());
  }
  Recipe& rec = s.Recipe;
  if (pugi::xml_node p = root.child("product")) {
    Reader r(p);
    st = First({r.Bool("enabled", rec.Product.Enabled), r.Uint("seed", rec.Product.Seed),
                r.Real("strength", rec.Product.Strength)});
    if (!st) return Fail(st.error());
    for (pugi::xml_node mat : p.children("material")) {
      Reader mr(mat);
      int64_t i = 0;
      if (st = mr.Material("name", i); !st) return Fail(st.error());
      Material& x = rec.Product.Materials[static_cast<size_t>(i)];
      if (st = First({mr.Real("sigma", x.Sigma), mr.Real("length", x.Length), mr.Real("grain", x.Grain)}); !st) {
        return Fail(st.error());
      }
    }
  }
  if (pugi::xml_node l = root.child("light")) {
    Reader r(l);
    Light& x = rec.Light;
    st = First({r.Real("gain", x.Gain), r.Real("offset", x.Offset), r.Real("textureStrength", x.TextureStrength)});
    if (!st) return Fail(st.error());
    for (pugi::xml_node c : l.children("channel")) {
      Reader cr(c);
      LightChannel ch;
      st = First({cr.Enum(kLightColorNames, "color", "light color", ch.Color), cr.Real("value", ch.Value),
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
    st = First({r.Real("readSigma", rec.Noise.ReadSigma), r.Real("shotGain", rec.Noise.ShotGain),
                r.Uint("seed", rec.Noise.Seed)});
    if (!st) return Fail(st.error());
  }
  if (pugi::xml_node w = root.child("warp")) {
    Reader r(w);
    Warp x;
    st = First({r.Real("tx", x.Tx), r.Real("ty", x.Ty), r.Real("thetaDeg", x.ThetaDeg), r.Real("scale", x.Scale),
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
  detail::FillStrokeLists(rec, s.Strokes);
  if (pugi::xml_node st_node = root.child("studio")) {
    auto studio = StudioFromXml(st_node);
    if (!studio) return Fail(studio.error());
    s.Studio = std::move(*studio);
  }
  return s;
}

}  // namespace

common::Result<Scenario> UnmarshalScenario(std::string_view data) {
  std::string inflated;
  if (auto st = detail::Inflate(data, inflated); !st) return Fail(st.error());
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

}  // namespace quev::snap
