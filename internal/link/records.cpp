// The JSON records of the live-link messages, written in their fixed key order.
#include "link/records.hpp"

#include "snap/meta_json.hpp"

namespace quev::link {

using common::ExpectObject;
using common::JsonValue;
using common::JsonWriter;
using common::Member;
using common::ReadField;
using common::Status;

void ToJson(JsonWriter& w, const Hello& h) {
  w.BeginObject();
  Member(w, "protocol", h.Protocol);
  Member(w, "role", h.Role);
  Member(w, "app", h.App);
  Member(w, "pid", h.Pid);
  if (!h.Session.empty()) Member(w, "session", h.Session);
  w.EndObject();
}

void writeScene(JsonWriter& w, int64_t rev, const snap::Meta& meta) {
  w.BeginObject();
  Member(w, "rev", rev);
  w.Key("meta");
  snap::ToJson(w, meta);
  w.EndObject();
}

void ToJson(JsonWriter& w, const Scene& s) { writeScene(w, s.Rev, s.Meta); }

void ToJson(JsonWriter& w, const frameRequest& r) {
  w.BeginObject();
  Member(w, "rev", r.Rev);
  Member(w, "channel", r.Channel);
  Member(w, "kind", r.Kind);
  w.EndObject();
}

void ToJson(JsonWriter& w, const frameHeader& h) {
  w.BeginObject();
  Member(w, "rev", h.Rev);
  Member(w, "channel", h.Channel);
  Member(w, "kind", h.Kind);
  Member(w, "width", h.Width);
  Member(w, "height", h.Height);
  Member(w, "enc", h.Enc);
  w.EndObject();
}

void ToJson(JsonWriter& w, const errorBody& e) {
  w.BeginObject();
  Member(w, "code", e.Code);
  Member(w, "message", e.Message);
  w.EndObject();
}

Status FromJson(const JsonValue& v, Hello& h) {
  return common::First({ExpectObject(v), ReadField(v, "protocol", h.Protocol), ReadField(v, "role", h.Role),
                ReadField(v, "app", h.App), ReadField(v, "pid", h.Pid), ReadField(v, "session", h.Session)});
}

Status FromJson(const JsonValue& v, Scene& s) {
  return common::First({ExpectObject(v), ReadField(v, "rev", s.Rev), ReadField(v, "meta", s.Meta)});
}

Status FromJson(const JsonValue& v, frameRequest& r) {
  return common::First({ExpectObject(v), ReadField(v, "rev", r.Rev), ReadField(v, "channel", r.Channel),
                ReadField(v, "kind", r.Kind)});
}

Status FromJson(const JsonValue& v, frameHeader& h) {
  return common::First({ExpectObject(v), ReadField(v, "rev", h.Rev), ReadField(v, "channel", h.Channel),
                ReadField(v, "kind", h.Kind), ReadField(v, "width", h.Width), ReadField(v, "height", h.Height),
                ReadField(v, "enc", h.Enc)});
}

Status FromJson(const JsonValue& v, errorBody& e) {
  return common::First({ExpectObject(v), ReadField(v, "code", e.Code), ReadField(v, "message", e.Message)});
}

}  // namespace quev::link
