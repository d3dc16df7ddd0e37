// Message framing: header fields, limits checked before reading, and the JSON records' key order.
#include "link/wire.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "link/records.hpp"
#include "link/test_fixture.hpp"

namespace quev::link {
namespace {

using testing::BytesSink;
using testing::BytesSource;

std::string U32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Header(std::string magic, uint8_t version, uint8_t typ, uint16_t reserved, uint32_t id, uint32_t json,
                   uint32_t body) {
  std::string h = magic;
  h += static_cast<char>(version);
  h += static_cast<char>(typ);
  h += static_cast<char>(reserved >> 8);
  h += static_cast<char>(reserved);
  return h + U32(id) + U32(json) + U32(body);
}

TEST(LinkWire, WriteRawLaysOutTheHeaderInTwoWrites) {
  BytesSink s;
  const uint8_t body[3] = {9, 8, 7};
  ASSERT_TRUE(writeRaw(s, msgFrame, 0x01020304, "{}", body));
  EXPECT_EQ(s.writes, 2);
  EXPECT_EQ(s.data, Header("QUEL", 1, 4, 0, 0x01020304, 2, 3) + "{}" + "\x09\x08\x07");
}

TEST(LinkWire, ReadMessageChecksHeaderAndLimitsFirst) {
  struct Case {
    std::string name;
    std::string input;
    std::string err;  // empty: accepted
    size_t consumed;  // bytes the source gave up
  };
  const std::string ok = "{\"a\":1}";
  std::vector<Case> cases = {
      {"reserved bytes ignored", Header("QUEL", 1, 9, 0xFFFF, 5, 7, 2) + ok + "xy", "", 29},
      {"empty message", Header("QUEL", 1, 1, 0, 0, 0, 0), "", 20},
      {"bad magic", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "link: not a link peer (bad magic)", 27},
      {"other version", Header("QUEL", 2, 1, 0, 0, 0, 0), "link: protocol version 2, want 1", 20},
      {"json over limit", Header("QUEL", 1, 1, 0, 0, 67108865, 0), "link: message too large (67108865 + 0 bytes)", 20},
      {"body over limit", Header("QUEL", 1, 4, 0, 0, 0, 1073741825),
       "link: message too large (0 + 1073741825 bytes)", 20},
      {"json at limit, stream ends", Header("QUEL", 1, 2, 0, 0, 67108864, 0), std::string(kUnexpectedEnd), 20},
      {"hello json over its limit", Header("QUEL", 1, 1, 0, 0, 65537, 0), "link: message too large (65537 + 0 bytes)", 20},
      {"request json at its limit", Header("QUEL", 1, 3, 0, 0, 65536, 0), std::string(kUnexpectedEnd), 20},
      {"request json over its limit", Header("QUEL", 1, 3, 0, 0, 65537, 0), "link: message too large (65537 + 0 bytes)",
       20},
      {"body at limit, stream ends", Header("QUEL", 1, 4, 0, 0, 0, 1073741824) + "ab", std::string(kUnexpectedEnd), 22},
      {"short header", "QUEL\x01", std::string(kUnexpectedEnd), 5},
      {"nothing", "", std::string(ErrEndOfStream.text), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BytesSource src(c.input);
    BufferedReader r(src);
    auto m = readMessage(r);
    EXPECT_EQ(src.pos, c.consumed);
    if (c.err.empty()) {
      ASSERT_TRUE(m.has_value()) << m.error().Message();
    } else {
      ASSERT_FALSE(m.has_value());
      EXPECT_EQ(m.error().Message(), c.err);
    }
  }
}

TEST(LinkWire, ReadMessageReturnsFieldsAndSkipsBodiesOnRequest) {
  std::string two = Header("QUEL", 1, 4, 0xFFFF, 7, 2, 3) + "{}abc" + Header("QUEL", 1, 2, 0, 0, 1, 0) + "x";
  BytesSource src(two);
  BufferedReader r(src);
  auto a = readMessage(r, false);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->typ, 4);
  EXPECT_EQ(a->id, 7u);
  EXPECT_EQ(a->json, "{}");
  EXPECT_TRUE(a->body.empty());
  auto b = readMessage(r);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->typ, 2);
  EXPECT_EQ(b->json, "x");
  EXPECT_TRUE(readMessage(r).error().Is(ErrEndOfStream));
}

// Large bodies go around the buffer and arrive whole.
TEST(LinkWire, RoundTripOfLargeBody) {
  std::vector<uint8_t> body(300000);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
  BytesSink s;
  ASSERT_TRUE(writeRaw(s, msgFrame, 1, "{\"k\":1}", body));
  BytesSource src(s.data);
  BufferedReader r(src);
  auto m = readMessage(r);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->body, body);
}

TEST(LinkWire, WritersRefuseWithoutWriting) {
  BytesSink s;
  std::string big(size_t{67108865}, 'x');
  auto st = writeRaw(s, msgHello, 0, big);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "link: message too large (67108865 + 0 bytes)");
  // A request's JSON has the small limit.
  st = writeRaw(s, msgFrameRequest, 1, std::string_view(big).substr(0, 65537));
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "link: message too large (65537 + 0 bytes)");
  Scene sc;
  sc.Rev = 1;
  sc.Meta.Recipe.Light.Gain = std::nan("");
  EXPECT_FALSE(writeJSON(s, msgScene, 0, sc));
  EXPECT_EQ(s.writes, 0);
  ASSERT_TRUE(writeJSON(s, msgHello, 0, nullptr));
  EXPECT_EQ(s.data, Header("QUEL", 1, 1, 0, 0, 0, 0));
}

TEST(LinkWire, RecordsKeepTheirKeyOrder) {
  struct Case {
    std::string got, want;
  };
  auto enc = [](const auto& v) { return *common::EncodeJson(v, false); };
  std::vector<Case> cases = {
      {enc(Hello{1, "teach", "quev-teach 1", 77, ""}), R"({"protocol":1,"role":"teach","app":"quev-teach 1","pid":77})"},
      {enc(Hello{1, "studio", "s", 1, "00ff"}), R"({"protocol":1,"role":"studio","app":"s","pid":1,"session":"00ff"})"},
      {enc(frameRequest{0, "red", "test"}), R"({"rev":0,"channel":"red","kind":"test"})"},
      {enc(frameHeader{3, "GREEN", "good", 64, 48, "raw"}),
       R"({"rev":3,"channel":"GREEN","kind":"good","width":64,"height":48,"enc":"raw"})"},
      {enc(errorBody{"stale", "x<y"}), R"({"code":"stale","message":"x\u003cy"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(LinkWire, RemoteErrorTextAndSceneChangeIdentity) {
  struct Case {
    std::string code;
    bool sceneChanged;
  };
  for (const Case& c : std::vector<Case>{{"stale", true}, {"render", false}, {"Stale", false}, {"no-scene", false}}) {
    RemoteError r{c.code, "m"};
    EXPECT_EQ(r.Error(), "link: peer error " + c.code + ": m");
    EXPECT_EQ(r.Is(ErrSceneChanged), c.sceneChanged) << c.code;
    EXPECT_EQ(r.AsError().Is(ErrSceneChanged), c.sceneChanged) << c.code;
    EXPECT_FALSE(r.Is(ErrLinkClosed));
    EXPECT_EQ(r.AsError().Message(), r.Error());
  }
}

}  // namespace
}  // namespace quev::link
