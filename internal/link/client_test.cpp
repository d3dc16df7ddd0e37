// The teach client against scripted studios and the real server: hellos, replies, failures, scenes.
#include "link/client.hpp"

#include <gtest/gtest.h>

#include <future>

#include "link/test_fixture.hpp"

namespace quev::link {
namespace {

using namespace std::chrono_literals;
using testing::FakeStudio;
using testing::Filled;
using testing::Gate;
using testing::StudioHello;
using testing::ThreadCount;
using testing::WaitUntil;

std::unique_ptr<Client> MustDial(const std::string& addr) {
  auto c = Client::Dial(addr, "quev-teach 1", 5s);
  EXPECT_TRUE(c.has_value()) << c.error().Message();
  return c ? std::move(*c) : nullptr;
}

common::Context Soon() { return common::Context::WithTimeout(testing::kWait); }

// The studio's side: its hello after reading the peer's.
Hello Greet(BufferedReader& r, Socket& s) {
  auto h = readMessage(r);
  EXPECT_TRUE(h.has_value());
  Hello peer;
  if (h) {
    EXPECT_TRUE(common::DecodeJson(h->json, peer));
  }
  EXPECT_TRUE(writeJSON(s, msgHello, 0, StudioHello()));
  return peer;
}

std::string Header(int64_t w, int64_t h, std::string_view enc = "raw") {
  return *common::EncodeJson(frameHeader{2, "red", "test", w, h, std::string(enc)}, false);
}

TEST(LinkClient, RequestIdsWrapPastZero) {
  struct Case {
    uint32_t last, next;
  };
  for (auto c : std::vector<Case>{{0, 1}, {1, 2}, {4294967294u, 4294967295u}, {4294967295u, 1}}) {
    EXPECT_EQ(detail::nextRequestID(c.last), c.next);
  }
}

TEST(LinkClient, DecodeFrameReplies) {
  struct Case {
    std::string name;
    msgType typ;
    std::string json;
    size_t body;
    std::string err;  // empty: a frame
  };
  std::vector<Case> cases = {
      {"frame", msgFrame, Header(4, 3), 12, ""},
      {"zero width", msgFrame, Header(0, 5), 0, "link: frame 0x5 has 0 bytes"},
      {"short body", msgFrame, Header(4, 3), 11, "link: frame 4x3 has 11 bytes"},
      {"negative", msgFrame, Header(-4, -3), 12, "link: frame -4x-3 has 12 bytes"},
      {"product overflows", msgFrame, Header(4611686018427387905, 4), 4,
       "link: frame 4611686018427387905x4 has 4 bytes"},
      {"png", msgFrame, Header(4, 3, "png"), 12, R"(link: unsupported frame encoding "png")"},
      {"bad header", msgFrame, R"({"width":"4"})", 0, "link: bad frame header: json: "},
      {"remote error", msgError, R"({"code":"render","message":"boom"})", 0, "link: peer error render: boom"},
      {"bad error", msgError, R"({"code":7})", 0, "link: bad error message: json: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = decodeFrame(message{c.typ, 3, c.json, std::vector<uint8_t>(c.body, 9)});
    if (c.err.empty()) {
      ASSERT_TRUE(f.has_value()) << f.error().Message();
      EXPECT_EQ(f->Rev, 2);
      EXPECT_EQ(f->Frame, Filled(4, 3, 9));
    } else {
      ASSERT_FALSE(f.has_value());
      EXPECT_EQ(f.error().Message().substr(0, c.err.size()), c.err);
    }
  }
}

// Replies arrive in any order; a malformed one fails its request only.
TEST(LinkClient, HelloIdsAndRepliesPerRequest) {
  std::promise<std::string> hello;
  FakeStudio st([&](BufferedReader& r, Socket& s) {
    auto h = readMessage(r);
    hello.set_value(h ? h->json : "");
    ASSERT_TRUE(writeJSON(s, msgHello, 0, StudioHello()));
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(readMessage(r)->id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
    std::vector<uint8_t> px(12, 9);
    EXPECT_TRUE(writeRaw(s, msgFrame, 4, Header(4, 3), px));
    EXPECT_TRUE(writeRaw(s, msgFrame, 3, Header(0, 5)));
    EXPECT_TRUE(writeRaw(s, msgFrame, 99, Header(4, 3), px));  // nobody waits for it
    EXPECT_TRUE(writeRaw(s, msgError, 2, R"({"code":"stale","message":"revision 1 requested, current is 2"})"));
    EXPECT_TRUE(writeRaw(s, msgFrame, 1, Header(4, 3, "png"), px));
    readMessage(r);  // until the client goes
  });
  auto c = MustDial(st.Addr());
  ASSERT_TRUE(c);
  EXPECT_EQ(hello.get_future().get(), fmt::format(R"({{"protocol":1,"role":"teach","app":"quev-teach 1","pid":{}}})", ::getpid()));
  EXPECT_EQ(c->Peer(), StudioHello());
  EXPECT_FALSE(c->Scene().has_value());
  std::vector<std::future<common::Result<RemoteFrame>>> got;
  for (int i = 0; i < 4; ++i) {
    got.push_back(std::async(std::launch::async, [&] { return c->Frame(Soon(), 1, "red", "test"); }));
  }
  std::vector<std::string> results;
  for (auto& f : got) {
    auto r = f.get();
    results.push_back(r ? "frame" : r.error().Message() + (r.error().Is(ErrSceneChanged) ? " [changed]" : ""));
  }
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<std::string>{"frame", "link: frame 0x5 has 0 bytes",
                                               "link: peer error stale: revision 1 requested, current is 2 [changed]",
                                               R"(link: unsupported frame encoding "png")"}));
  EXPECT_FALSE(c->Err().has_value());
}

TEST(LinkClient, ADropFailsEveryWaitingRequest) {
  std::promise<void> asked;
  FakeStudio st([&](BufferedReader& r, Socket& s) {
    Greet(r, s);
    readMessage(r);
    readMessage(r);
    asked.set_value();
    s.Shutdown();
  });
  auto c = MustDial(st.Addr());
  ASSERT_TRUE(c);
  auto a = std::async(std::launch::async, [&] { return c->Frame(Soon(), 0, "red", "test"); });
  auto b = std::async(std::launch::async, [&] { return c->Frame(Soon(), 0, "red", "good"); });
  asked.get_future().wait();
  auto ra = a.get(), rb = b.get();
  ASSERT_FALSE(ra.has_value());
  ASSERT_FALSE(rb.has_value());
  EXPECT_TRUE(ra.error().Is(ErrEndOfStream));
  EXPECT_EQ(ra.error().Message(), rb.error().Message());
  EXPECT_TRUE(c->Done().IsSet());
  EXPECT_TRUE(c->Err()->Is(ErrEndOfStream));
  // Failed is final.
  EXPECT_TRUE(c->Frame(Soon(), 0, "red", "test").error().Is(ErrEndOfStream));
  c->Close();
  EXPECT_TRUE(c->Err()->Is(ErrEndOfStream));
}

TEST(LinkClient, CloseWakesAWaitingRequest) {
  std::promise<void> asked;
  FakeStudio st([&](BufferedReader& r, Socket& s) {
    Greet(r, s);
    readMessage(r);
    asked.set_value();
    readMessage(r);
  });
  auto c = MustDial(st.Addr());
  ASSERT_TRUE(c);
  auto a = std::async(std::launch::async, [&] { return c->Frame(Soon(), 0, "red", "test"); });
  asked.get_future().wait();
  c->Close();
  auto r = a.get();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "link: connection closed");
  EXPECT_TRUE(r.error().Is(ErrLinkClosed));
  EXPECT_TRUE(c->Done().IsSet());
}

TEST(LinkClient, ContextEndsTheWaitAndTheLateReplyIsDropped) {
  std::promise<void> timedOut;
  FakeStudio st([&](BufferedReader& r, Socket& s) {
    Greet(r, s);
    readMessage(r);
    timedOut.get_future().wait();
    std::vector<uint8_t> px(12, 1);
    EXPECT_TRUE(writeRaw(s, msgFrame, 1, Header(4, 3), px));
    auto m = readMessage(r);
    EXPECT_EQ(m->id, 2u);
    px.assign(12, 2);
    EXPECT_TRUE(writeRaw(s, msgFrame, 2, Header(4, 3), px));
    readMessage(r);
  });
  auto c = MustDial(st.Addr());
  ASSERT_TRUE(c);
  auto r = c->Frame(common::Context::WithTimeout(50ms), 0, "red", "test");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().Is(common::ErrDeadlineExceeded));
  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(c->Frame(common::Context{std::nullopt, stop.get_token()}, 0, "red", "test").error().Is(common::ErrCanceled));
  timedOut.set_value();
  auto ok = c->Frame(Soon(), 0, "red", "test");
  ASSERT_TRUE(ok.has_value()) << ok.error().Message();
  EXPECT_EQ(ok->Frame.Pix[0], 2);
}

TEST(LinkClient, ScenesKeepTheNewestWithTheSession) {
  std::promise<void> second;
  FakeStudio st([&](BufferedReader& r, Socket& s) {
    readMessage(r);
    // The first scene travels in the same write as the hello.
    testing::BytesSink col;
    EXPECT_TRUE(writeJSON(col, msgHello, 0, StudioHello()));
    EXPECT_TRUE(writeRaw(col, msgScene, 0, R"({"rev":1,"meta":{"format":"quev-snap","width":8}})"));
    EXPECT_TRUE(s.Write(testing::Bytes(col.data)));
    second.get_future().wait();
    EXPECT_TRUE(writeRaw(s, msgScene, 0, R"({"rev":2,"meta":{"width":9}})"));
    EXPECT_TRUE(writeRaw(s, msgScene, 0, R"({"rev":3,"meta":{"width":10}})"));
    EXPECT_TRUE(writeRaw(s, msgScene, 0, R"({"rev":"x"})"));
    readMessage(r);
  });
  auto c = MustDial(st.Addr());
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->Updates().WaitFor(testing::kWait));
  auto sc = c->Scene();
  ASSERT_TRUE(sc.has_value());
  EXPECT_EQ(sc->Rev, 1);
  EXPECT_EQ(sc->Meta.Width, 8);
  EXPECT_EQ(sc->Session, "00112233aabbccdd");
  second.set_value();
  ASSERT_TRUE(c->Done().WaitFor(testing::kWait));
  EXPECT_EQ(c->Err()->Message().substr(0, 22), "link: bad scene: json:");
  EXPECT_EQ(c->Scene()->Rev, 3);
  EXPECT_EQ(c->Scene()->Meta.Width, 10);
}

TEST(LinkClient, DialFailures) {
  // A listener that never answers: the kernel accepts, nobody speaks.
  auto silent = Listener::Listen("127.0.0.1:0");
  ASSERT_TRUE(silent.has_value());
  auto t0 = std::chrono::steady_clock::now();
  auto c = Client::Dial((*silent)->Addr(), "quev-teach 1", 200ms);
  auto took = std::chrono::steady_clock::now() - t0;
  ASSERT_FALSE(c.has_value());
  EXPECT_NE(c.error().Message().find("i/o timeout"), std::string::npos) << c.error().Message();
  EXPECT_FALSE(c.error().Is(ErrDial));
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 5s);

  // A closed port: a connect failure, recognisable as such.
  std::string addr = (*silent)->Addr();
  silent->reset();
  auto refused = Client::Dial(addr, "quev-teach 1", 2s);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().Is(ErrDial));
  EXPECT_EQ(refused.error().Message(), "dial tcp " + addr + ": connect: connection refused");

  // A refused hello arrives as the server's error.
  FakeStudio st([](BufferedReader& r, Socket& s) {
    EXPECT_TRUE(writeRaw(s, msgError, 0, R"({"code":"bad-request","message":"go away"})"));
  });
  auto bad = Client::Dial(st.Addr(), "quev-teach 1", 5s);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "link: peer error bad-request: go away");
}

// Against the real server; no thread outlives the client or the server.
TEST(LinkClient, FetchesFromTheServer) {
  int base = ThreadCount();
  {
    Gate g;
    auto s = Server::Listen(":0", "quev-camera-studio 1");
    ASSERT_TRUE(s.has_value());
    auto c = MustDial((*s)->Addr());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Peer().Session, (*s)->Session());
    EXPECT_EQ((*s)->Publish(g.Func(), {}), 1);
    ASSERT_TRUE(c->Updates().WaitFor(testing::kWait));
    EXPECT_EQ(c->Scene()->Session, (*s)->Session());
    auto f = c->Frame(Soon(), 0, "green", "golden");
    ASSERT_TRUE(f.has_value()) << f.error().Message();
    EXPECT_EQ(f->Rev, 1);
    EXPECT_EQ(f->Frame, Filled(64, 48, 1));
    (*s)->Publish(g.Func(), {});
    auto stale = c->Frame(Soon(), 1, "green", "golden");
    ASSERT_FALSE(stale.has_value());
    EXPECT_TRUE(stale.error().Is(ErrSceneChanged));
    auto unknown = c->Frame(Soon(), 0, "green", "Golden");
    EXPECT_FALSE(unknown.error().Is(ErrSceneChanged));
    ASSERT_EQ((*s)->Peers().size(), 1u);
    EXPECT_EQ((*s)->Peers()[0].App, "quev-teach 1");
    EXPECT_TRUE((*s)->Close());
    ASSERT_TRUE(c->Done().WaitFor(testing::kWait));
    EXPECT_TRUE(c->Err()->Is(ErrEndOfStream));
  }
  EXPECT_EQ(ThreadCount(), base);
}

}  // namespace
}  // namespace quev::link
