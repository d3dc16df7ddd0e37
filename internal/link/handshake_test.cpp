// The hello exchange: what each side sends first and how a wrong opening is refused.
#include "link/handshake.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace quev::link {
namespace {

// The peer's bytes to read, and what we wrote.
struct Pipe : Source, Sink {
  std::string in, out;
  size_t pos = 0;
  common::Result<size_t> Read(uint8_t* p, size_t n) override {
    size_t k = std::min(n, in.size() - pos);
    std::memcpy(p, in.data() + pos, k);
    pos += k;
    return k;
  }
  common::Status Write(std::span<const uint8_t> p) override {
    out.append(reinterpret_cast<const char*>(p.data()), p.size());
    return {};
  }
};

std::string Msg(msgType typ, std::string_view json) {
  struct Out : Sink {
    std::string s;
    common::Status Write(std::span<const uint8_t> p) override {
      s.append(reinterpret_cast<const char*>(p.data()), p.size());
      return {};
    }
  } o;
  EXPECT_TRUE(writeRaw(o, typ, 0, json));
  return o.s;
}

TEST(LinkHandshake, OpeningsAndTheirResults) {
  struct Case {
    std::string name;
    std::string peer;
    std::string err;  // empty: the hello is returned
  };
  std::vector<Case> cases = {
      {"studio hello", Msg(msgHello, R"({"protocol":1,"role":"studio","app":"a","pid":5,"session":"ab","x":[1]})"), ""},
      {"other protocol", Msg(msgHello, R"({"protocol":2})"), "link: peer speaks protocol 2, want 1"},
      {"no protocol", Msg(msgHello, R"({"role":"teach"})"), "link: peer speaks protocol 0, want 1"},
      {"wrong type", Msg(msgHello, R"({"protocol":1,"pid":"x"})"), "link: bad hello: json: "},
      {"not json", Msg(msgHello, R"({"protocol":)"), "link: bad hello: json: "},
      {"scene first", Msg(msgScene, R"({"rev":1})"), "link: expected hello, got message type 2"},
      {"error first", Msg(msgError, R"({"code":"bad-request","message":"no"})"), "link: peer error bad-request: no"},
      {"undecodable error", Msg(msgError, R"([)"), "link: peer error : "},
      {"not a peer", "HTTP/1.1 400 Bad Request\r\n\r\n", "link: not a link peer (bad magic)"},
      {"silent peer", "", std::string(ErrEndOfStream.text)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe p;
    p.in = c.peer;
    BufferedReader r(p);
    auto h = handshake(r, p, Hello{0, "teach", "quev-teach 1", 9, ""});
    EXPECT_EQ(p.out, Msg(msgHello, R"({"protocol":1,"role":"teach","app":"quev-teach 1","pid":9})"));
    if (c.err.empty()) {
      ASSERT_TRUE(h.has_value()) << h.error().Message();
      EXPECT_EQ(*h, (Hello{1, "studio", "a", 5, "ab"}));
    } else {
      ASSERT_FALSE(h.has_value());
      EXPECT_EQ(h.error().Message().substr(0, c.err.size()), c.err);
    }
  }
}

TEST(LinkHandshake, PidIsThisProcess) { EXPECT_EQ(pid(), static_cast<int64_t>(::getpid())); }

}  // namespace
}  // namespace quev::link
