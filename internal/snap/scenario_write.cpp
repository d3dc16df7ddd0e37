// Writing the scenario file. The writer is our own, so the escapes and layout are exactly the file's.
#include <string>
#include <utility>
#include <vector>

#include "common/format.hpp"
#include "common/utf8.hpp"
#include "snap/scenario_names.hpp"
#include "snap/scenario_values.hpp"
#include "snap/scenario_xml.hpp"

namespace quev::snap {

using common::Fail;
using namespace detail;

namespace {

std::string Real(double v) { return common::FormatReal(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }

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

}  // namespace

namespace detail {

common::Result<std::string> MarshalScenarioCompact(const Scenario& s) {
  if (auto st = ValidateScenario(&s); !st) return Fail(st.error());
  std::string out;
  Write(out, ScenarioToXml(s), 0, false);
  return out;
}

}  // namespace detail

common::Result<std::string> MarshalScenario(const Scenario& s) {
  if (auto st = ValidateScenario(&s); !st) return Fail(st.error());
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Write(out, ScenarioToXml(s), 0, true);
  return out;
}

}  // namespace quev::snap
