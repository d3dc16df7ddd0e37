// The JSON form of the capture description.
#pragma once

#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json.hpp"
#include "snap/meta.hpp"

namespace quev::snap {

// Keys in record order, optional keys left out; fails only on a value that is not a finite real.
common::Result<std::string> EncodeMeta(const Meta& m, bool indent);
// Keys matched exactly or ignoring case, unknown keys ignored; errors read "json: ...". Not validated.
common::Result<Meta> DecodeMeta(std::string_view json);

// For messages and files that embed the description.
void ToJson(common::JsonWriter& w, const Meta& m);
common::Status FromJson(const common::JsonValue& v, Meta& m);

void ToJson(common::JsonWriter& w, const ModelRef& m);
void ToJson(common::JsonWriter& w, const Recipe& r);
void ToJson(common::JsonWriter& w, const Product& p);
void ToJson(common::JsonWriter& w, const Material& m);
void ToJson(common::JsonWriter& w, const Light& l);
void ToJson(common::JsonWriter& w, const LightChannel& c);
void ToJson(common::JsonWriter& w, const Noise& n);
void ToJson(common::JsonWriter& w, const Defect& d);
void ToJson(common::JsonWriter& w, const Point& p);
void ToJson(common::JsonWriter& w, const SceneStroke& s);
void ToJson(common::JsonWriter& w, const Warp& wp);
void ToJson(common::JsonWriter& w, const Image& im);

common::Status FromJson(const common::JsonValue& v, ModelRef& m);
common::Status FromJson(const common::JsonValue& v, Recipe& r);
common::Status FromJson(const common::JsonValue& v, Product& p);
common::Status FromJson(const common::JsonValue& v, Material& m);
common::Status FromJson(const common::JsonValue& v, Light& l);
common::Status FromJson(const common::JsonValue& v, LightChannel& c);
common::Status FromJson(const common::JsonValue& v, Noise& n);
common::Status FromJson(const common::JsonValue& v, Defect& d);
common::Status FromJson(const common::JsonValue& v, Point& p);
common::Status FromJson(const common::JsonValue& v, SceneStroke& s);
common::Status FromJson(const common::JsonValue& v, Warp& wp);
common::Status FromJson(const common::JsonValue& v, Image& im);

}  // namespace quev::snap
