// The studio server over real loopback connections: bytes on the wire, replies, tokens, cache, pushes.
#include "link/server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <regex>
#include <set>

#include "link/test_fixture.hpp"
#include "snap/meta_json.hpp"
#include "snap/test_fixture.hpp"

namespace quev::link {
namespace {

using testing::Const;
using testing::Filled;
using testing::Gate;
using testing::Peer;
using testing::Start;
using testing::ThreadCount;
using testing::WaitUntil;

std::string Req(int64_t rev, std::string_view ch, std::string_view kind) {
  return fmt::format(R"({{"rev":{},"channel":"{}","kind":"{}"}})", rev, ch, kind);
}

// The reply's code and message, or "frame" with its header.
std::string Reply(const message& m) {
  if (m.typ == msgError) {
    errorBody e;
    EXPECT_TRUE(common::DecodeJson(m.json, e));
    return e.Code + "/" + e.Message;
  }
  return "frame " + m.json;
}

TEST(LinkServer, BytesOnTheWire) {
  auto s = Start();
  Peer a = Peer::Connect(s->Addr());
  // The hello is the first message; nothing else comes before a publish.
  std::array<uint8_t, 20> head{};
  ASSERT_TRUE(a.br->ReadFull(head.data(), head.size()));
  EXPECT_EQ(std::string(head.begin(), head.begin() + 12), std::string("QUEL\x01\x01\x00\x00\x00\x00\x00\x00", 12));
  EXPECT_EQ(std::string(head.begin() + 16, head.end()), std::string(4, '\0'));
  uint32_t jlen = (head[12] << 24) | (head[13] << 16) | (head[14] << 8) | head[15];
  std::string hello(jlen, '\0');
  ASSERT_TRUE(a.br->ReadFull(reinterpret_cast<uint8_t*>(hello.data()), jlen));
  EXPECT_EQ(hello, fmt::format(R"({{"protocol":1,"role":"studio","app":"quev-camera-studio 1","pid":{},"session":"{}"}})",
                               ::getpid(), s->Session()));
  EXPECT_TRUE(std::regex_match(s->Session(), std::regex("[0-9a-f]{16}")));
  ASSERT_TRUE(writeJSON(*a.sock, msgHello, 0, Hello{1, "teach", "t", 1, ""}));
  ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == 1; }));

  snap::Meta meta = snap::testing::SampleMeta();
  EXPECT_EQ(s->Publish(Const(64, 48), meta), 1);
  message scene = a.ReadType(msgScene);
  EXPECT_EQ(scene.id, 0u);
  EXPECT_TRUE(scene.body.empty());
  EXPECT_EQ(scene.json, R"({"rev":1,"meta":)" + *snap::EncodeMeta(meta, false) + "}");

  // A second peer's request travels in the same write as its hello.
  Peer b = Peer::Connect(s->Addr());
  message sh = b.ReadType(msgHello);
  testing::BytesSink both;
  ASSERT_TRUE(writeJSON(both, msgHello, 0, Hello{1, "teach", "t", 2, ""}));
  ASSERT_TRUE(writeRaw(both, msgFrameRequest, 7, Req(0, "red", "test")));
  ASSERT_TRUE(b.sock->Write(testing::Bytes(both.data)));
  message f = b.ReadType(msgFrame);
  EXPECT_EQ(f.id, 7u);
  EXPECT_EQ(f.json, R"({"rev":1,"channel":"red","kind":"test","width":64,"height":48,"enc":"raw"})");
  EXPECT_EQ(f.body.size(), 3072u);
  EXPECT_TRUE(s->Close());
  EXPECT_TRUE(s->Close());
}

TEST(LinkServer, NotAPeerGetsHelloErrorAndClose) {
  auto s = Start();
  Peer p = Peer::Connect(s->Addr());
  std::string get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_TRUE(p.sock->Write(testing::Bytes(get)));
  auto hello = p.Read();
  ASSERT_TRUE(hello.has_value());
  EXPECT_EQ(hello->typ, msgHello);
  auto err = p.Read();
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->typ, msgError);
  EXPECT_EQ(err->id, 0u);
  EXPECT_EQ(err->json, R"j({"code":"bad-request","message":"link: not a link peer (bad magic)"})j");
  EXPECT_TRUE(p.Read().error().Is(ErrEndOfStream));
  EXPECT_TRUE(s->Peers().empty());
}

TEST(LinkServer, RequestReplies) {
  auto s = Start();
  Peer p = Peer::Connect(s->Addr());
  ASSERT_TRUE(writeJSON(*p.sock, msgHello, 0, Hello{1, "teach", "t", 1, ""}));
  p.ReadType(msgHello);
  uint32_t id = 0;
  auto ask = [&](const std::string& json) {
    EXPECT_TRUE(p.Request(++id, json));
    message m;
    do {
      m = p.Read().value_or(message{});
    } while (m.typ == msgScene);
    EXPECT_EQ(m.id, id);
    return Reply(m);
  };
  EXPECT_EQ(ask(Req(0, "red", "test")), "no-scene/no scene has been published yet");
  EXPECT_EQ(ask(Req(0, "cyan", "test")), "bad-request/unknown channel cyan");

  int calls = 0;
  RenderFunc r = [&](const std::string& ch, const std::string& kind) -> common::Result<snap::Frame> {
    ++calls;
    if (ch == "blue" && kind == "golden") return common::Fail(common::Error("boom"));
    if (ch == "blue") return snap::Frame{2, 2, {1, 2, 3}};
    return Filled(4, 3, 5);
  };
  snap::Meta meta = snap::testing::SampleMeta();
  for (int i = 0; i < 4; ++i) s->Publish(r, meta);
  p.ReadType(msgScene);
  struct Case {
    std::string req, want;
  };
  std::vector<Case> cases = {
      {Req(3, "red", "test"), "stale/revision 3 requested, current is 4"},
      {Req(4, "GREEN", "good"), R"(frame {"rev":4,"channel":"GREEN","kind":"good","width":4,"height":3,"enc":"raw"})"},
      {Req(0, "red", "Test"), "bad-request/unknown kind Test"},
      {R"({"rev":)", "bad-request/bad frame request: json: "},
      {R"({"rev":"4","channel":"red","kind":"test"})", "bad-request/bad frame request: json: "},
      {Req(0, "blue", "golden"), "render/boom"},
      {Req(0, "blue", "test"), "render/renderer returned an inconsistent frame"},
      {Req(0, "blue", "test"), "render/renderer returned an inconsistent frame"},
      {Req(0, "red", "golden"), R"(frame {"rev":4,"channel":"red","kind":"golden","width":4,"height":3,"enc":"raw"})"},
  };
  for (const auto& c : cases) {
    std::string got = ask(c.req);
    EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.req;
  }
  // The inconsistent frame was not cached: both requests rendered.
  EXPECT_EQ(calls, 5);
}

TEST(LinkServer, PublishDuringRenderTurnsStale) {
  Gate g;
  auto s = Start();
  Peer p = Peer::Teach(s->Addr());
  s->Publish(g.Func(), {});
  s->Publish(g.Func(), {});
  s->Publish(g.Func(), {});
  s->Publish(g.Func(), {});
  auto held = g.Hold();
  ASSERT_TRUE(p.Request(1, Req(0, "red", "test")));
  ASSERT_TRUE(g.WaitActive(1));
  EXPECT_EQ(s->Publish(g.Func(), {}), 5);
  g.Release();
  message m = p.ReadType(msgError);
  EXPECT_EQ(Reply(m), "stale/revision 4 was replaced by 5 while rendering");
  ASSERT_TRUE(p.Request(2, Req(0, "red", "test")));
  EXPECT_EQ(Reply(p.ReadType(msgFrame)).substr(0, 15), R"(frame {"rev":5,)");
  EXPECT_EQ(g.Calls(), 2);
}

TEST(LinkServer, AtMostTwoRendersAtATime) {
  Gate g;
  auto s = Start();
  s->Publish(g.Func(), {});
  auto held = g.Hold();
  std::vector<Peer> peers;
  for (int i = 0; i < 3; ++i) peers.push_back(Peer::Teach(s->Addr()));
  const char* kinds[] = {"test", "good", "golden"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(peers[i].Request(1, Req(0, "red", kinds[i])));
    ASSERT_TRUE(peers[i].Request(2, Req(0, "blue", kinds[i])));
  }
  ASSERT_TRUE(g.WaitActive(2));
  g.Release();
  for (auto& p : peers) {
    p.ReadType(msgFrame);
    p.ReadType(msgFrame);
  }
  EXPECT_EQ(g.Calls(), 6);
  EXPECT_EQ(g.maxActive, 2);
}

TEST(LinkServer, CacheHoldsTheFourNewestFramesOfTheRevision) {
  Gate g;
  auto s = Start();
  Peer p = Peer::Teach(s->Addr());
  s->Publish(g.Func(), {});
  uint32_t id = 0;
  auto get = [&](std::string_view ch, std::string_view kind) {
    EXPECT_TRUE(p.Request(++id, Req(0, ch, kind)));
    message m = p.ReadType(msgFrame);
    EXPECT_EQ(m.id, id);
    return m.body.empty() ? -1 : m.body[0];
  };
  struct Step {
    std::string ch, kind;
    int calls;  // renders so far after the step
  };
  std::vector<Step> steps = {
      {"red", "test", 1},   {"red", "good", 2},  {"red", "golden", 3}, {"green", "test", 4},
      {"red", "test", 4},   {"green", "good", 5}, {"red", "test", 6},   {"green", "good", 6},
      {"red", "golden", 6}, {"Red", "test", 7},
  };
  for (const auto& st : steps) {
    get(st.ch, st.kind);
    EXPECT_EQ(g.Calls(), st.calls) << st.ch << "/" << st.kind;
  }
  s->Publish(g.Func(), {});
  get("Red", "test");
  EXPECT_EQ(g.Calls(), 8);
}

TEST(LinkServer, UnencodableDescriptionChangesNothing) {
  auto s = Start();
  Peer p = Peer::Teach(s->Addr());
  s->Publish(Const(2, 2), {});
  EXPECT_EQ(p.ReadType(msgScene).json.substr(0, 9), R"({"rev":1,)");
  snap::Meta bad;
  bad.Recipe.Light.Gain = std::nan("");
  EXPECT_EQ(s->Publish(Const(3, 3), bad), 1);
  EXPECT_EQ(s->Rev(), 1);
  ASSERT_TRUE(p.Request(1, Req(0, "red", "test")));
  EXPECT_EQ(p.ReadType(msgFrame).json, R"({"rev":1,"channel":"red","kind":"test","width":2,"height":2,"enc":"raw"})");
  EXPECT_EQ(s->Publish(Const(3, 3), {}), 2);
  EXPECT_EQ(p.ReadType(msgScene).json.substr(0, 9), R"({"rev":2,)");
}

TEST(LinkServer, ScenePushes) {
  auto s = Start();
  for (int i = 0; i < 5; ++i) s->Publish(Const(1, 1), {});
  Peer late = Peer::Teach(s->Addr());
  EXPECT_EQ(late.ReadType(msgScene).json.substr(0, 9), R"({"rev":5,)");

  // A peer that does not read while three revisions are published sees rising revisions
  // ending at the newest.
  Peer slow = Peer::Teach(s->Addr());
  slow.ReadType(msgScene);
  for (int i = 0; i < 3; ++i) s->Publish(Const(1, 1), {});
  int64_t last = 5;
  while (last < 8) {
    Scene sc;
    ASSERT_TRUE(common::DecodeJson(slow.ReadType(msgScene).json, sc));
    EXPECT_GT(sc.Rev, last);
    last = sc.Rev;
  }
  EXPECT_EQ(last, 8);
}

TEST(LinkServer, CloseWaitsForAHeldRender) {
  int base = ThreadCount();
  Gate g;
  auto s = Start();
  s->Publish(g.Func(), {});
  auto held = g.Hold();
  Peer p = Peer::Teach(s->Addr());
  ASSERT_TRUE(p.Request(1, Req(0, "red", "test")));
  ASSERT_TRUE(g.WaitActive(1));
  auto closed = std::async(std::launch::async, [&] { return s->Close(); });
  EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  g.Release();
  EXPECT_TRUE(closed.get());
  EXPECT_TRUE(s->Close());
  EXPECT_EQ(ThreadCount(), base);
}

// A request waiting for a render token gives up when its connection closes.
TEST(LinkServer, WaitingRequestOfAClosedConnectionNeverRenders) {
  Gate g;
  auto s = Start();
  s->Publish(g.Func(), {});
  auto held = g.Hold();
  Peer busy = Peer::Teach(s->Addr());
  ASSERT_TRUE(busy.Request(1, Req(0, "red", "test")));
  ASSERT_TRUE(busy.Request(2, Req(0, "red", "good")));
  ASSERT_TRUE(g.WaitActive(2));
  Peer gone = Peer::Teach(s->Addr());
  gone.ReadType(msgScene);  // its push loop runs
  int before = ThreadCount();
  ASSERT_TRUE(gone.Request(1, Req(0, "blue", "test")));
  ASSERT_TRUE(WaitUntil([&] { return ThreadCount() == before + 1; }));  // its task is waiting
  gone.sock->Shutdown();
  ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return ThreadCount() == before - 2; }));  // reader, push loop and task ended
  g.Release();
  busy.ReadType(msgFrame);
  busy.ReadType(msgFrame);
  EXPECT_EQ(g.Calls(), 2);
}

// A flood of requests while renders are held runs a bounded number of tasks; every request
// is still answered.
TEST(LinkServer, RequestFloodIsBoundedAndFullyAnswered) {
  Gate g;
  auto s = Start();
  s->Publish(g.Func(), {});
  auto held = g.Hold();
  Peer p = Peer::Teach(s->Addr());
  p.ReadType(msgScene);  // its push loop runs
  int base = ThreadCount();
  testing::BytesSink flood;
  for (uint32_t id = 1; id <= 1000; ++id) ASSERT_TRUE(writeRaw(flood, msgFrameRequest, id, Req(0, "red", "test")));
  std::thread writer([&] { (void)p.sock->Write(testing::Bytes(flood.data)); });
  ASSERT_TRUE(g.WaitActive(2));
  ASSERT_TRUE(WaitUntil([&] { return ThreadCount() >= base + kRequestTasksPerConn; }));
  for (int i = 0; i < 200; ++i) {
    ASSERT_LE(ThreadCount(), base + kRequestTasksPerConn + 1);  // + the writer
    std::this_thread::yield();
  }
  g.Release();
  std::set<uint32_t> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(p.ReadType(msgFrame).id);
  writer.join();
  EXPECT_EQ(ids.size(), 1000u);
  EXPECT_EQ(*ids.begin(), 1u);
  EXPECT_EQ(*ids.rbegin(), 1000u);
}

TEST(LinkServer, HostilePeers) {
  auto s = Start();
  s->Publish(Const(2048, 2048), {});
  struct Case {
    std::string name;
    std::function<void(Peer&)> act;
  };
  std::vector<Case> cases = {
      {"vanishes mid-frame",
       [](Peer& p) {
         ASSERT_TRUE(p.Request(1, Req(0, "red", "test")));
         ASSERT_TRUE(p.Request(2, Req(0, "red", "good")));
         p.sock->Shutdown();
       }},
      {"over the limits",
       [](Peer& p) {
         std::string h = std::string("QUEL\x01\x03\0\0\0\0\0\x01\xff\xff\xff\xff\0\0\0\0", 20);
         ASSERT_TRUE(p.sock->Write(testing::Bytes(h)));
         // Answered with the refusal under the request's id, then closed.
         message m = p.ReadType(msgError);
         EXPECT_EQ(m.id, 1u);
         EXPECT_EQ(Reply(m), "bad-request/link: message too large (4294967295 + 0 bytes)");
         EXPECT_TRUE(p.Read().error().Is(ErrEndOfStream));
       }},
      {"large body skipped",
       [](Peer& p) {
         std::vector<uint8_t> body(size_t{3} << 20, 'x');
         ASSERT_TRUE(writeRaw(*p.sock, msgFrameRequest, 3, Req(0, "red", "test"), body));
         EXPECT_EQ(p.ReadType(msgFrame).id, 3u);
       }},
      {"wrong types",
       [](Peer& p) {
         ASSERT_TRUE(p.Request(4, R"({"rev":[],"channel":1,"kind":null})"));
         EXPECT_EQ(Reply(p.ReadType(msgError)).substr(0, 34), "bad-request/bad frame request: jso");
         ASSERT_TRUE(p.Request(5, R"([1,2])"));
         EXPECT_EQ(p.ReadType(msgError).id, 5u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Peer p = Peer::Teach(s->Addr());
    c.act(p);
  }
  // The server still serves.
  Peer ok = Peer::Teach(s->Addr());
  ASSERT_TRUE(ok.Request(9, Req(0, "red", "test")));
  EXPECT_EQ(ok.ReadType(msgFrame).body.size(), size_t{2048} * 2048);
}

TEST(LinkServer, SilentPeerIsClosedAfterTheHandshakeDeadline) {
  auto s = Start();
  auto t0 = std::chrono::steady_clock::now();
  Peer p = Peer::Connect(s->Addr());
  EXPECT_EQ(p.ReadType(msgHello).typ, msgHello);
  auto end = p.Read();  // the error reply is lost after the deadline; the close remains
  ASSERT_FALSE(end.has_value());
  EXPECT_TRUE(end.error().Is(ErrEndOfStream));
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, std::chrono::milliseconds(4900));
  EXPECT_LT(took, std::chrono::seconds(15));
}

TEST(LinkServer, ListenAddresses) {
  struct Case {
    std::string addr;
    std::string hostPrefix;  // empty: fails
  };
  std::vector<Case> cases = {
      {":0", "127.0.0.1:"},
      {"127.0.0.1:0", "127.0.0.1:"},
      {"0.0.0.0:0", "0.0.0.0:"},
      {"[::1]:0", "[::1]:"},
      {"127.0.0.1", ""},
      {"127.0.0.1:http-alt", ""},
      {"no-such-host.invalid:0", ""},
  };
  for (const auto& c : cases) {
    auto s = Server::Listen(c.addr, "a");
    if (c.hostPrefix.empty()) {
      EXPECT_FALSE(s.has_value()) << c.addr;
      continue;
    }
    if (!s && c.addr.starts_with("[::1]")) continue;  // no IPv6 loopback here
    ASSERT_TRUE(s.has_value()) << c.addr << ": " << s.error().Message();
    const std::string& a = (*s)->Addr();
    EXPECT_EQ(a.substr(0, c.hostPrefix.size()), c.hostPrefix);
    EXPECT_NE(a.substr(c.hostPrefix.size()), "0");
  }
  auto a = Start();
  auto taken = Server::Listen(a->Addr(), "b");
  ASSERT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error().Message(), "listen tcp " + a->Addr() + ": bind: address already in use");
  EXPECT_NE(Start()->Session(), a->Session());
}

}  // namespace
}  // namespace quev::link
