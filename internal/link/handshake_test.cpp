// The hello exchange: what each side sends first and how a wrong opening is refused.
#include "link/handshake.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "link/test_fixture.hpp"

namespace quev::link {
namespace {

std::string Msg(msgType typ, std::string_view json) {
  testing::BytesSink o;
  EXPECT_TRUE(writeRaw(o, typ, 0, json));
  return o.data;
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
    testing::BytesSource in(c.peer);
    testing::BytesSink out;
    BufferedReader r(in);
    auto h = handshake(r, out, Hello{0, "teach", "quev-teach 1", 9, ""});
    EXPECT_EQ(out.data, Msg(msgHello, R"({"protocol":1,"role":"teach","app":"quev-teach 1","pid":9})"));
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
