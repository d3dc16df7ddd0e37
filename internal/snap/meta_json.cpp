// The JSON form of the capture description.
#include "snap/meta_json.hpp"

namespace quev::snap {

using common::JsonValue;
using common::JsonWriter;
using common::Member;
using common::ReadField;
using common::First;
using common::Status;

namespace {

void MemberIfSet(JsonWriter& w, std::string_view key, const std::string& v) {
  if (!v.empty()) Member(w, key, v);
}

}  // namespace

void ToJson(JsonWriter& w, const ModelRef& m) {
  w.BeginObject();
  Member(w, "id", m.ID);
  Member(w, "host", m.Host);
  Member(w, "model", m.Model);
  Member(w, "side", m.Side);
  Member(w, "version", m.Version);
  MemberIfSet(w, "metal", m.Metal);
  MemberIfSet(w, "sr", m.SR);
  MemberIfSet(w, "open", m.Open);
  MemberIfSet(w, "median", m.Median);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Material& m) {
  w.BeginObject();
  Member(w, "sigma", m.Sigma);
  Member(w, "length", m.Length);
  Member(w, "grain", m.Grain);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Product& p) {
  w.BeginObject();
  Member(w, "enabled", p.Enabled);
  Member(w, "seed", p.Seed);
  Member(w, "strength", p.Strength);
  w.Key("materials");
  w.BeginArray();
  for (const auto& m : p.Materials) ToJson(w, m);
  w.EndArray();
  w.EndObject();
}

void ToJson(JsonWriter& w, const LightChannel& c) {
  w.BeginObject();
  Member(w, "color", c.Color);
  Member(w, "value", c.Value);
  Member(w, "enable", c.Enable);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Light& l) {
  w.BeginObject();
  w.Key("channels");
  w.BeginArray();
  for (const auto& c : l.Channels) ToJson(w, c);
  w.EndArray();
  Member(w, "reflectance", l.Reflectance);
  if (l.Crosstalk) Member(w, "crosstalk", *l.Crosstalk);
  Member(w, "gain", l.Gain);
  Member(w, "offset", l.Offset);
  Member(w, "textureStrength", l.TextureStrength);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Noise& n) {
  w.BeginObject();
  Member(w, "readSigma", n.ReadSigma);
  Member(w, "shotGain", n.ShotGain);
  Member(w, "seed", n.Seed);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Point& p) {
  w.BeginObject();
  Member(w, "x", p.X);
  Member(w, "y", p.Y);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Defect& d) {
  w.BeginObject();
  Member(w, "kind", d.Kind);
  Member(w, "shape", d.Shape);
  Member(w, "x", d.X);
  Member(w, "y", d.Y);
  Member(w, "x2", d.X2);
  Member(w, "y2", d.Y2);
  Member(w, "radius", d.Radius);
  Member(w, "deltaGv", d.DeltaGv);
  Member(w, "softness", d.Softness);
  Member(w, "amplitude", d.Amplitude);
  Member(w, "relativePct", d.RelativePct);
  Member(w, "targetGv", d.TargetGv);
  Member(w, "hasTarget", d.HasTarget);
  Member(w, "profile", d.Profile);
  Member(w, "grain", d.Grain);
  Member(w, "seed", d.Seed);
  if (!d.Points.empty()) {
    w.Key("points");
    w.BeginArray();
    for (const auto& p : d.Points) ToJson(w, p);
    w.EndArray();
  }
  Member(w, "hasColor", d.HasColor);
  Member(w, "color", d.Color);
  w.EndObject();
}

void ToJson(JsonWriter& w, const SceneStroke& s) {
  w.BeginObject();
  Member(w, "mode", s.Mode);
  Member(w, "shape", s.Shape);
  Member(w, "x", s.X);
  Member(w, "y", s.Y);
  Member(w, "x2", s.X2);
  Member(w, "y2", s.Y2);
  Member(w, "radius", s.Radius);
  Member(w, "material", s.Material);
  Member(w, "factor", s.Factor);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Warp& p) {
  w.BeginObject();
  Member(w, "tx", p.Tx);
  Member(w, "ty", p.Ty);
  Member(w, "thetaDeg", p.ThetaDeg);
  Member(w, "scale", p.Scale);
  Member(w, "shearX", p.ShearX);
  Member(w, "shearY", p.ShearY);
  Member(w, "tiltX", p.TiltX);
  Member(w, "tiltY", p.TiltY);
  Member(w, "bendAmplitude", p.BendAmplitude);
  Member(w, "bendWavelength", p.BendWavelength);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Recipe& r) {
  w.BeginObject();
  w.Key("product");
  ToJson(w, r.Product);
  w.Key("light");
  ToJson(w, r.Light);
  w.Key("noise");
  ToJson(w, r.Noise);
  w.Key("defects");
  w.BeginArray();
  for (const auto& d : r.Defects) ToJson(w, d);
  w.EndArray();
  w.Key("sceneStrokes");
  w.BeginArray();
  for (const auto& s : r.SceneStrokes) ToJson(w, s);
  w.EndArray();
  if (r.Warp) {
    w.Key("warp");
    ToJson(w, *r.Warp);
  }
  w.EndObject();
}

void ToJson(JsonWriter& w, const Image& im) {
  w.BeginObject();
  Member(w, "channel", im.Channel);
  Member(w, "kind", im.Kind);
  Member(w, "file", im.File);
  Member(w, "width", im.Width);
  Member(w, "height", im.Height);
  Member(w, "sha256", im.SHA256);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Meta& m) {
  w.BeginObject();
  Member(w, "format", m.Format);
  Member(w, "version", m.Version);
  Member(w, "producer", m.Producer);
  Member(w, "created", m.Created);
  MemberIfSet(w, "note", m.Note);
  w.Key("model");
  ToJson(w, m.Model);
  Member(w, "width", m.Width);
  Member(w, "height", m.Height);
  w.Key("recipe");
  ToJson(w, m.Recipe);
  w.Key("images");
  w.BeginArray();
  for (const auto& im : m.Images) ToJson(w, im);
  w.EndArray();
  w.EndObject();
}

Status FromJson(const JsonValue& v, ModelRef& m) {
  return common::First({common::ExpectObject(v), ReadField(v, "id", m.ID), ReadField(v, "host", m.Host),
                ReadField(v, "model", m.Model), ReadField(v, "side", m.Side), ReadField(v, "version", m.Version),
                ReadField(v, "metal", m.Metal), ReadField(v, "sr", m.SR), ReadField(v, "open", m.Open),
                ReadField(v, "median", m.Median)});
}

Status FromJson(const JsonValue& v, Material& m) {
  return common::First({common::ExpectObject(v), ReadField(v, "sigma", m.Sigma), ReadField(v, "length", m.Length),
                ReadField(v, "grain", m.Grain)});
}

Status FromJson(const JsonValue& v, Product& p) {
  return common::First({common::ExpectObject(v), ReadField(v, "enabled", p.Enabled), ReadField(v, "seed", p.Seed),
                ReadField(v, "strength", p.Strength), ReadField(v, "materials", p.Materials)});
}

Status FromJson(const JsonValue& v, LightChannel& c) {
  if (auto st = First({common::ExpectObject(v), ReadField(v, "color", c.Color), ReadField(v, "value", c.Value),
                       ReadField(v, "enable", c.Enable)});
      !st)
    return st;
  // Every description and recipe read from outside comes through here.
  if (c.Color < 0 || c.Color >= core::kLightColorCount)
    return common::Fail(common::Errorf("field \"color\": unknown light color {}", c.Color));
  return {};
}

Status FromJson(const JsonValue& v, Light& l) {
  return common::First({common::ExpectObject(v), ReadField(v, "channels", l.Channels),
                ReadField(v, "reflectance", l.Reflectance), ReadField(v, "crosstalk", l.Crosstalk),
                ReadField(v, "gain", l.Gain), ReadField(v, "offset", l.Offset),
                ReadField(v, "textureStrength", l.TextureStrength)});
}

Status FromJson(const JsonValue& v, Noise& n) {
  return common::First({common::ExpectObject(v), ReadField(v, "readSigma", n.ReadSigma),
                ReadField(v, "shotGain", n.ShotGain), ReadField(v, "seed", n.Seed)});
}

Status FromJson(const JsonValue& v, Point& p) {
  return common::First({common::ExpectObject(v), ReadField(v, "x", p.X), ReadField(v, "y", p.Y)});
}

Status FromJson(const JsonValue& v, Defect& d) {
  return common::First({common::ExpectObject(v), ReadField(v, "kind", d.Kind), ReadField(v, "shape", d.Shape),
                ReadField(v, "x", d.X), ReadField(v, "y", d.Y), ReadField(v, "x2", d.X2), ReadField(v, "y2", d.Y2),
                ReadField(v, "radius", d.Radius), ReadField(v, "deltaGv", d.DeltaGv),
                ReadField(v, "softness", d.Softness), ReadField(v, "amplitude", d.Amplitude),
                ReadField(v, "relativePct", d.RelativePct), ReadField(v, "targetGv", d.TargetGv),
                ReadField(v, "hasTarget", d.HasTarget), ReadField(v, "profile", d.Profile),
                ReadField(v, "grain", d.Grain), ReadField(v, "seed", d.Seed), ReadField(v, "points", d.Points),
                ReadField(v, "hasColor", d.HasColor), ReadField(v, "color", d.Color)});
}

Status FromJson(const JsonValue& v, SceneStroke& s) {
  return common::First({common::ExpectObject(v), ReadField(v, "mode", s.Mode), ReadField(v, "shape", s.Shape),
                ReadField(v, "x", s.X), ReadField(v, "y", s.Y), ReadField(v, "x2", s.X2), ReadField(v, "y2", s.Y2),
                ReadField(v, "radius", s.Radius), ReadField(v, "material", s.Material),
                ReadField(v, "factor", s.Factor)});
}

Status FromJson(const JsonValue& v, Warp& p) {
  return common::First({common::ExpectObject(v), ReadField(v, "tx", p.Tx), ReadField(v, "ty", p.Ty),
                ReadField(v, "thetaDeg", p.ThetaDeg), ReadField(v, "scale", p.Scale),
                ReadField(v, "shearX", p.ShearX), ReadField(v, "shearY", p.ShearY), ReadField(v, "tiltX", p.TiltX),
                ReadField(v, "tiltY", p.TiltY), ReadField(v, "bendAmplitude", p.BendAmplitude),
                ReadField(v, "bendWavelength", p.BendWavelength)});
}

Status FromJson(const JsonValue& v, Recipe& r) {
  return common::First({common::ExpectObject(v), ReadField(v, "product", r.Product), ReadField(v, "light", r.Light),
                ReadField(v, "noise", r.Noise), ReadField(v, "defects", r.Defects),
                ReadField(v, "sceneStrokes", r.SceneStrokes), ReadField(v, "warp", r.Warp)});
}

Status FromJson(const JsonValue& v, Image& im) {
  return common::First({common::ExpectObject(v), ReadField(v, "channel", im.Channel), ReadField(v, "kind", im.Kind),
                ReadField(v, "file", im.File), ReadField(v, "width", im.Width), ReadField(v, "height", im.Height),
                ReadField(v, "sha256", im.SHA256)});
}

Status FromJson(const JsonValue& v, Meta& m) {
  return common::First({common::ExpectObject(v), ReadField(v, "format", m.Format), ReadField(v, "version", m.Version),
                ReadField(v, "producer", m.Producer), ReadField(v, "created", m.Created),
                ReadField(v, "note", m.Note), ReadField(v, "model", m.Model), ReadField(v, "width", m.Width),
                ReadField(v, "height", m.Height), ReadField(v, "recipe", m.Recipe),
                ReadField(v, "images", m.Images)});
}

common::Result<std::string> EncodeMeta(const Meta& m, bool indent) { return common::EncodeJson(m, indent); }

common::Result<Meta> DecodeMeta(std::string_view json) {
  Meta m;
  if (auto st = common::DecodeJson(json, m); !st) return common::Fail(st.error());
  return m;
}

}  // namespace quev::snap
