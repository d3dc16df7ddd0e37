// The JSON records of the live-link messages, written in their fixed key order.
#pragma once

#include <cstdint>
#include <string>

#include "common/error.hpp"
#include "common/json.hpp"
#include "snap/meta.hpp"

namespace quev::link {

// Opens every conversation, once in each direction.
struct Hello {
  int64_t Protocol = 0;
  std::string Role;
  std::string App;
  int64_t Pid = 0;
  std::string Session;  // left out when empty
  bool operator==(const Hello&) const = default;
};

// A published revision; Session is never on the wire, the client fills it from the server's hello.
struct Scene {
  int64_t Rev = 0;
  snap::Meta Meta;
  std::string Session;
};

struct frameRequest {
  int64_t Rev = 0;  // 0: whatever is current
  std::string Channel;
  std::string Kind;
};

struct frameHeader {
  int64_t Rev = 0;
  std::string Channel;
  std::string Kind;
  int64_t Width = 0;
  int64_t Height = 0;
  std::string Enc;
};

struct errorBody {
  std::string Code;
  std::string Message;
};

// The scene record of a revision, written without copying the description.
void writeScene(common::JsonWriter& w, int64_t rev, const snap::Meta& meta);

void ToJson(common::JsonWriter& w, const Hello& h);
void ToJson(common::JsonWriter& w, const Scene& s);
void ToJson(common::JsonWriter& w, const frameRequest& r);
void ToJson(common::JsonWriter& w, const frameHeader& h);
void ToJson(common::JsonWriter& w, const errorBody& e);

common::Status FromJson(const common::JsonValue& v, Hello& h);
common::Status FromJson(const common::JsonValue& v, Scene& s);
common::Status FromJson(const common::JsonValue& v, frameRequest& r);
common::Status FromJson(const common::JsonValue& v, frameHeader& h);
common::Status FromJson(const common::JsonValue& v, errorBody& e);

}  // namespace quev::link
