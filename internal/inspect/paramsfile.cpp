// Writing and reading the inspection parameter file.
#include "inspect/paramsfile.hpp"

#include <system_error>

#include "common/format.hpp"
#include "common/fsio.hpp"
#include "common/timefmt.hpp"

namespace quev::inspect {

using common::Errorf;
using common::Fail;
using common::JsonValue;
using common::JsonWriter;
using common::Member;
using common::Status;

namespace fs = std::filesystem;

namespace {

void ToJson(JsonWriter& w, const TileRule& r) {
  w.BeginObject();
  Member(w, "enabled", r.Enabled);
  Member(w, "bright", r.Bright);
  Member(w, "dark", r.Dark);
  Member(w, "brightSize", r.BrightSize);
  Member(w, "darkSize", r.DarkSize);
  w.EndObject();
}

void ToJson(JsonWriter& w, const MaterialParams& m) {
  w.BeginObject();
  Member(w, "enabled", m.Enabled);
  Member(w, "low", m.Low);
  Member(w, "high", m.High);
  Member(w, "size", m.Size);
  Member(w, "minArea", m.MinArea);
  Member(w, "localBackground", m.LocalBackground);
  Member(w, "intervalOff", m.IntervalOff);
  w.Key("abs");
  ToJson(w, m.Abs);
  w.Key("pct");
  ToJson(w, m.Pct);
  w.EndObject();
}

Status FromJson(const JsonValue& v, TileRule& r);
Status FromJson(const JsonValue& v, MaterialParams& m);

// A present, non-null member replaces out; an absent or null one keeps what out holds.
template <class T>
Status Keep(const JsonValue& obj, std::string_view key, T& out) {
  const JsonValue* m = obj.Find(key);
  if (m == nullptr || m->IsNull()) return {};
  if (auto st = FromJson(*m, out); !st) return Fail(common::detail::JsonInField(key, st.error()));
  return {};
}

Status FromJson(const JsonValue& v, TileRule& r) {
  if (auto st = common::ExpectObject(v); !st) return st;
  if (v.IsNull()) return {};
  for (auto st : {Keep(v, "enabled", r.Enabled), Keep(v, "bright", r.Bright), Keep(v, "dark", r.Dark),
                  Keep(v, "brightSize", r.BrightSize), Keep(v, "darkSize", r.DarkSize)}) {
    if (!st) return st;
  }
  return {};
}

Status FromJson(const JsonValue& v, MaterialParams& m) {
  if (auto st = common::ExpectObject(v); !st) return st;
  if (v.IsNull()) return {};
  for (auto st : {Keep(v, "enabled", m.Enabled), Keep(v, "low", m.Low), Keep(v, "high", m.High),
                  Keep(v, "size", m.Size), Keep(v, "minArea", m.MinArea),
                  Keep(v, "localBackground", m.LocalBackground), Keep(v, "intervalOff", m.IntervalOff),
                  Keep(v, "abs", m.Abs), Keep(v, "pct", m.Pct)}) {
    if (!st) return st;
  }
  return {};
}

}  // namespace

void ToJson(JsonWriter& w, const Params& p) {
  w.BeginObject();
  w.Key("materials");
  // Members in byte order of their names: base, metal, open, sr.
  std::map<std::string, int> order;
  for (int m = 0; m < kMaterials; ++m) order[String(static_cast<Material>(m))] = m;
  w.BeginObject();
  for (const auto& [name, m] : order) {
    w.Key(name);
    ToJson(w, p.Materials[m]);
  }
  w.EndObject();
  Member(w, "edgeMargin", p.EdgeMargin);
  Member(w, "backgroundRadius", p.BackgroundRadius);
  Member(w, "tileSize", p.TileSize);
  Member(w, "tileSmooth", p.TileSmooth);
  w.EndObject();
}

Status FromJson(const JsonValue& v, Params& p) {
  if (auto st = common::ExpectObject(v); !st) return st;
  Params out = DefaultParams();
  if (v.IsNull()) {
    p = out;
    return {};
  }
  for (auto st : {Keep(v, "edgeMargin", out.EdgeMargin), Keep(v, "backgroundRadius", out.BackgroundRadius),
                  Keep(v, "tileSize", out.TileSize), Keep(v, "tileSmooth", out.TileSmooth)}) {
    if (!st) return st;
  }
  if (const JsonValue* mats = v.Find("materials"); mats != nullptr && !mats->IsNull()) {
    if (mats->kind != JsonValue::Kind::Object) {
      return Fail(common::detail::JsonInField("materials", common::detail::JsonTypeError(*mats, "an object")));
    }
    for (int m = 0; m < kMaterials; ++m) {
      const std::string name = String(static_cast<Material>(m));
      // Material names match exactly; the last duplicate wins.
      const JsonValue* member = nullptr;
      for (const auto& [k, e] : mats->members) {
        if (k == name) member = &e;
      }
      if (member == nullptr) continue;
      MaterialParams mp = out.Materials[m];
      if (auto st = FromJson(*member, mp); !st) {
        return Fail(common::detail::JsonInField("materials", common::detail::JsonInField(name, st.error())));
      }
      out.Materials[m] = mp;
    }
  }
  p = out;
  return {};
}

common::Result<std::string> MarshalJSON(const Params& p) {
  JsonWriter w(false);
  ToJson(w, p);
  return w.Finish();
}

Status UnmarshalJSON(std::string_view data, Params& p) { return common::DecodeJson(data, p); }

void ToJson(JsonWriter& w, const ChannelParams& c) {
  w.BeginObject();
  Member(w, "learned", c.Learned);
  w.Key("params");
  ToJson(w, c.Params);
  w.EndObject();
}

Status FromJson(const JsonValue& v, ChannelParams& c) {
  if (auto st = common::ExpectObject(v); !st) return st;
  c = ChannelParams{};
  if (v.IsNull()) return {};
  if (auto st = common::ReadField(v, "learned", c.Learned); !st) return st;
  // Without "params" the channel's settings stay all zero; a null "params" reads as the
  // parameter reader reads null, the defaults.
  if (const JsonValue* m = v.Find("params"); m != nullptr) {
    if (auto st = FromJson(*m, c.Params); !st) return Fail(common::detail::JsonInField("params", st.error()));
  }
  return {};
}

void ToJson(JsonWriter& w, const ParamsFile& f) {
  w.BeginObject();
  Member(w, "format", f.Format);
  Member(w, "version", f.Version);
  if (!f.Producer.empty()) Member(w, "producer", f.Producer);
  if (!f.Saved.empty()) Member(w, "saved", f.Saved);
  if (!f.Model.empty()) Member(w, "model", f.Model);
  if (f.Width != 0) Member(w, "width", f.Width);
  if (f.Height != 0) Member(w, "height", f.Height);
  if (f.LearnK != 0) Member(w, "learnK", f.LearnK);
  w.Key("channels");
  if (f.Channels.empty()) {
    w.Null();
  } else {
    common::ToJson(w, f.Channels);
  }
  w.EndObject();
}

Status FromJson(const JsonValue& v, ParamsFile& f) {
  if (auto st = common::ExpectObject(v); !st) return st;
  f = ParamsFile{};
  for (auto st : {common::ReadField(v, "format", f.Format), common::ReadField(v, "version", f.Version),
                  common::ReadField(v, "producer", f.Producer), common::ReadField(v, "saved", f.Saved),
                  common::ReadField(v, "model", f.Model), common::ReadField(v, "width", f.Width),
                  common::ReadField(v, "height", f.Height), common::ReadField(v, "learnK", f.LearnK),
                  common::ReadField(v, "channels", f.Channels)}) {
    if (!st) return st;
  }
  return {};
}

Status ParamsFile::Validate() const {
  if (Format != kParamsFormat) {
    return Fail(Errorf("检出参数文件：format={}，应为 {}", common::Quote(Format), common::Quote(kParamsFormat)));
  }
  if (Version != kParamsVersion) {
    return Fail(Errorf("检出参数文件：不支持的 version={}（支持 {}）", Version, kParamsVersion));
  }
  // The map visits channels in byte order, so a bad file always reports the same channel.
  for (const auto& [name, ch] : Channels) {
    if (auto st = ch.Params.Validate(); !st) {
      return Fail(common::Wrapf(st.error(), "检出参数文件：通道 {}：{}", name, st.error()));
    }
  }
  return {};
}

fs::path ResolveParamsPath(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return path / kParamsFileName;
  return path;
}

namespace detail {

Status writeParamsFileAt(const fs::path& path, const ParamsFile& file, std::chrono::system_clock::time_point now) {
  ParamsFile f = file;
  f.Format = std::string(kParamsFormat);
  f.Version = kParamsVersion;
  f.Saved = common::FormatRfc3339Utc(now);
  if (auto st = f.Validate(); !st) return st;
  auto text = common::EncodeJson(f, true);
  if (!text) return Fail(text.error());
  const fs::path target = ResolveParamsPath(path);
  if (const fs::path dir = target.parent_path(); !dir.empty()) {
    if (auto st = common::MakeDirs(dir); !st) return st;
  }
  return common::WriteFileAtomic(target, *text, ".inspect-", ".tmp");
}

}  // namespace detail

Status WriteParamsFile(const fs::path& path, const ParamsFile& file) {
  return detail::writeParamsFileAt(path, file, std::chrono::system_clock::now());
}

common::Result<ParamsFile> ReadParamsFile(const fs::path& path) {
  auto data = common::ReadFile(ResolveParamsPath(path), kMaxParamsFileBytes);
  if (!data) return Fail(data.error());
  ParamsFile f;
  if (auto st = common::DecodeJson(*data, f); !st) {
    return Fail(common::Wrapf(st.error(), "检出参数文件：{}", st.error()));
  }
  if (auto st = f.Validate(); !st) return Fail(st.error());
  return f;
}

}  // namespace quev::inspect
