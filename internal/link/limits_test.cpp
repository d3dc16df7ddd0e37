// The server and the client under hostile peers: descriptor limits, bounds, failed thread
// starts, peers that stop reading, large announcements and long names.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "link/client.hpp"
#include "link/server.hpp"
#include "link/tasks.hpp"
#include "link/test_fixture.hpp"

namespace quev::link {
namespace {

using namespace std::chrono_literals;
using testing::Const;
using testing::Filled;
using testing::Peer;
using testing::ResidentBytes;
using testing::Start;
using testing::ThreadCount;
using testing::WaitUntil;

std::string Req(std::string_view ch, std::string_view kind) {
  return fmt::format(R"({{"rev":0,"channel":"{}","kind":"{}"}})", ch, kind);
}

std::string Reply(const message& m) {
  if (m.typ != msgError) return "frame";
  errorBody e;
  EXPECT_TRUE(common::DecodeJson(m.json, e));
  return e.Code + "/" + e.Message;
}

// The handshake of a raw peer: the server's hello, or the error it got instead.
std::string Greet(Peer& p) {
  auto h = handshake(*p.br, *p.sock, Hello{1, "teach", "test", 1, ""});
  return h ? "hello" : h.error().Message();
}

// Reads until the server closes; true when it did.
bool ClosedByServer(Peer& p) {
  for (;;) {
    auto m = p.Read();
    if (!m) return m.error().Is(ErrEndOfStream) || m.error().Message().find("reset") != std::string::npos;
  }
}

// Sets a test knob for one scope.
template <class T, class V>
struct Knob {
  std::atomic<T>& knob;
  T was;
  Knob(std::atomic<T>& k, V v) : knob(k), was(k.exchange(v)) {}
  ~Knob() { knob.store(was); }
};

// The server runs in a child process whose descriptors are limited to 32, so that accepting
// runs out of them; this process only dials.
TEST(LinkLimits, AcceptingGoesOnAfterRunningOutOfDescriptors) {
  int pipes[2];
  ASSERT_EQ(::pipe(pipes), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Says its port (0 when it could not listen), then serves until it is killed.
    rlimit lim{32, 32};
    uint16_t port = 0;
    std::unique_ptr<Server> s;
    if (::setrlimit(RLIMIT_NOFILE, &lim) == 0) {
      if (auto l = Server::Listen("127.0.0.1:0", "quev-camera-studio 1")) {
        s = std::move(*l);
        port = static_cast<uint16_t>(std::stoi(s->Addr().substr(s->Addr().rfind(':') + 1)));
      }
    }
    (void)!::write(pipes[1], &port, sizeof port);
    for (;;) ::pause();
  }
  ::close(pipes[1]);
  struct Reap {
    pid_t pid;
    ~Reap() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reap{child};
  uint16_t port = 0;
  ASSERT_EQ(::read(pipes[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(pipes[0]);
  ASSERT_NE(port, 0);
  const std::string addr = "127.0.0.1:" + std::to_string(port);
  {
    std::vector<std::shared_ptr<Socket>> many;
    for (int i = 0; i < 40; ++i) {
      auto s = DialTCP(addr, 5s);
      ASSERT_TRUE(s.has_value()) << i << ": " << s.error().Message();
      many.push_back(*s);
    }
  }
  // While the server is still letting the closed ones go it may answer "busy"; a peer that asks
  // again is served within the second.
  const auto until = std::chrono::steady_clock::now() + 1s;
  std::string got;
  while (got != "hello" && std::chrono::steady_clock::now() < until) {
    Peer fresh = Peer::Connect(addr);
    fresh.sock->SetDeadline(until);
    got = Greet(fresh);
    EXPECT_TRUE(got == "hello" || got == "link: peer error busy: link: too many connections") << got;
  }
  EXPECT_EQ(got, "hello");
}

TEST(LinkLimits, PeersOverTheBoundAreToldBusy) {
  auto s = Start();
  std::vector<Peer> served, refused;
  for (int i = 0; i < 80; ++i) {
    Peer p = Peer::Connect(s->Addr());
    std::string got = Greet(p);
    if (got == "hello") {
      // Registered before the next one comes, so the count is exact.
      ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == served.size() + 1; })) << i;
      served.push_back(std::move(p));
    } else {
      EXPECT_EQ(got, "link: peer error busy: link: too many connections") << i;
      refused.push_back(std::move(p));
    }
  }
  EXPECT_EQ(served.size(), kMaxPeers);
  EXPECT_EQ(refused.size(), 80 - kMaxPeers);
  for (auto& p : refused) EXPECT_TRUE(ClosedByServer(p));
  for (int i = 0; i < 20; ++i) served[i].sock->Shutdown();
  ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == kMaxPeers - 20; }));
  for (int i = 0; i < 20; ++i) {
    Peer p = Peer::Connect(s->Addr());
    EXPECT_EQ(Greet(p), "hello");
    served.push_back(std::move(p));
  }
  ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == kMaxPeers; }));
}

TEST(LinkLimits, SilentConnectionsHoldAtMostSixteenHandshakes) {
  auto s = Start();
  const int base = ThreadCount();
  std::atomic<bool> stop = false;
  std::atomic<int> most = 0;
  std::thread sampler([&] {
    while (!stop) {
      most = std::max(most.load(), ThreadCount() - 1);  // less the sampler
      std::this_thread::sleep_for(1ms);
    }
  });
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<Peer> peers;
  for (int i = 0; i < 200; ++i) peers.push_back(Peer::Connect(s->Addr()));
  for (auto& p : peers) EXPECT_TRUE(ClosedByServer(p));
  const auto took = std::chrono::steady_clock::now() - t0;
  stop = true;
  sampler.join();
  EXPECT_LE(most.load(), base + static_cast<int>(kMaxHandshakes));
  EXPECT_LT(took, kHandshakeTimeout + 10s);
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == base; }));
}

// Both ends of the refusal: a connection that needs a thread it cannot have is dropped with an
// error, a request that needs one is answered with it; everyone else is served.
TEST(LinkLimits, AFailedThreadStartDropsOnlyWhatNeededIt) {
  auto s = Start();
  s->Publish(Const(4, 3), {});
  Peer first = Peer::Teach(s->Addr());
  Peer second = Peer::Teach(s->Addr());
  ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == 2; }));
  first.ReadType(msgScene);
  second.ReadType(msgScene);  // their push loops run
  {
    Knob refuse(detail::refuseThreadStart, +[] { return true; });
    Peer third = Peer::Connect(s->Addr());
    EXPECT_TRUE(Greet(third).starts_with("link: peer error busy: link: cannot start a thread: ")) << Greet(third);
    EXPECT_TRUE(ClosedByServer(third));
    ASSERT_TRUE(first.Request(1, Req("red", "test")));
    message m = first.ReadType(msgError);
    EXPECT_EQ(m.id, 1u);
    EXPECT_TRUE(Reply(m).starts_with("busy/link: cannot start a thread: ")) << Reply(m);
  }
  Peer fourth = Peer::Teach(s->Addr());
  uint32_t id = 2;
  for (Peer* p : {&first, &second, &fourth}) {
    ASSERT_TRUE(p->Request(id, Req("red", "test")));
    EXPECT_EQ(p->ReadType(msgFrame).id, id);
    ++id;
  }
  EXPECT_EQ(s->Peers().size(), 3u);
}

TEST(LinkLimits, APeerThatNeverReadsIsClosedByTheWriteDeadline) {
  Knob shorter(detail::writeTimeoutMs, 2000);
  auto s = Start();
  auto big = std::make_shared<const snap::Frame>(Filled(8192, 8192, 7));  // 64 MiB
  RenderFunc render = [big](const std::string&, const std::string&) -> common::Result<snap::Frame> { return *big; };
  Peer stuck = Peer::Teach(s->Addr());
  Peer reader = Peer::Teach(s->Addr());
  ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == 2; }));
  for (int i = 0; i < 3; ++i) s->Publish(render, {});
  for (uint32_t id = 1; id <= 8; ++id) ASSERT_TRUE(stuck.Request(id, Req("red", "test")));
  const auto t0 = std::chrono::steady_clock::now();
  auto rev = [&](Peer& p) {
    Scene sc;
    EXPECT_TRUE(common::DecodeJson(p.ReadType(msgScene).json, sc));
    return sc.Rev;
  };
  EXPECT_EQ(s->Publish(render, {}), 4);
  while (rev(reader) != 4) {
  }
  ASSERT_TRUE(WaitUntil([&] { return s->Peers().size() == 1; }));
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(took, 2s + 8s);
  EXPECT_EQ(s->Publish(render, {}), 5);
  EXPECT_EQ(rev(reader), 5);
}

// Two peers whose hellos announce 300 MiB bodies and send all but the last byte.
TEST(LinkLimits, HelloBodiesAreReadPastNotKept) {
  auto s = Start();
  const int base = ThreadCount();
  const int64_t before = ResidentBytes();
  std::atomic<int64_t> most = before;
  std::atomic<int> done = 0;
  auto send = [&] {
    Peer p = Peer::Connect(s->Addr());
    std::string json = R"({"protocol":1,"role":"teach","app":"t","pid":1})";
    const uint32_t body = 300u << 20;
    std::string head = testing::RawHeader(msgHello, 0, static_cast<uint32_t>(json.size()), body) + json;
    EXPECT_TRUE(p.sock->Write(testing::Bytes(head)));
    EXPECT_TRUE(testing::SendFiller(*p.sock, body - 1));
    p.sock->Shutdown();
    ++done;
  };
  std::thread a(send), b(send);
  // Until both are sent and the server has read them and let go.
  while (done < 2 || ThreadCount() > base + 2) {
    most = std::max(most.load(), ResidentBytes());
    std::this_thread::sleep_for(1ms);
  }
  a.join();
  b.join();
  EXPECT_LT(most - before, int64_t{16} << 20);
  Peer ok = Peer::Teach(s->Addr());
  EXPECT_TRUE(WaitUntil([&] { return s->Peers().size() == 1; }));
}

TEST(LinkLimits, OversizeAndLongNamedRequests) {
  auto s = Start();
  s->Publish(Const(4, 3), {});
  const std::string x64(64, 'x');
  struct Case {
    std::string name;
    std::string channel, kind;
    std::string want;
  };
  std::vector<Case> cases = {
      {"long channel", std::string(60000, 'x'), "test", "bad-request/unknown channel " + x64 + "..."},
      {"long kind", "red", std::string(60000, 'x'), "bad-request/unknown kind " + x64 + "..."},
      {"64 bytes are quoted whole", x64, "test", "bad-request/unknown channel " + x64},
      {"no character is cut", "a" + [] {
         std::string e;
         for (int i = 0; i < 29999; ++i) e += "\u00e9";
         return e;
       }(),
       "test", "bad-request/unknown channel a" + [] {
         std::string e;
         for (int i = 0; i < 31; ++i) e += "\u00e9";
         return e;
       }() + "..."},
  };
  Peer p = Peer::Teach(s->Addr());
  uint32_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(p.Request(++id, Req(c.channel, c.kind)));
    message m = p.ReadType(msgError);
    EXPECT_EQ(m.id, id);
    EXPECT_EQ(Reply(m), c.want);
    // The connection goes on.
    ASSERT_TRUE(p.Request(++id, Req("red", "test")));
    EXPECT_EQ(p.ReadType(msgFrame).id, id);
  }

  // A request whose JSON is over its limit is refused under its id, and the connection ends.
  std::string json = Req("red", "test");
  json.insert(1, std::string(71680 - json.size(), ' '));
  std::string raw = testing::RawHeader(msgFrameRequest, 77, static_cast<uint32_t>(json.size()), 0) + json;
  ASSERT_TRUE(p.sock->Write(testing::Bytes(raw)));
  message m = p.ReadType(msgError);
  EXPECT_EQ(m.id, 77u);
  EXPECT_EQ(Reply(m), "bad-request/link: message too large (71680 + 0 bytes)");
  EXPECT_TRUE(ClosedByServer(p));

  // So is a hello, in the handshake.
  Peer q = Peer::Connect(s->Addr());
  std::string hello = std::string(70000, ' ') + R"({"protocol":1})";
  raw = testing::RawHeader(msgHello, 0, static_cast<uint32_t>(hello.size()), 0) + hello;
  ASSERT_TRUE(q.sock->Write(testing::Bytes(raw)));
  EXPECT_EQ(q.ReadType(msgHello).typ, msgHello);
  EXPECT_EQ(Reply(q.ReadType(msgError)), "bad-request/link: message too large (70014 + 0 bytes)");
  EXPECT_TRUE(ClosedByServer(q));
}

}  // namespace
}  // namespace quev::link

namespace quev::link {
namespace {

// A studio that pushes three scenes announcing 300 MiB bodies each, then answers the request
// with an error that carries a body too.
TEST(LinkLimits, ClientKeepsScenesWithoutTheirBodies) {
  const uint32_t body = 300u << 20;
  testing::FakeStudio st([&](BufferedReader& r, Socket& s) {
    (void)readMessage(r);
    ASSERT_TRUE(writeJSON(s, msgHello, 0, testing::StudioHello()));
    for (int rev = 1; rev <= 3; ++rev) {
      std::string json = fmt::format(R"({{"rev":{},"meta":{{"width":{}}}}})", rev, rev * 10);
      ASSERT_TRUE(s.Write(testing::Bytes(testing::RawHeader(msgScene, 0, static_cast<uint32_t>(json.size()), body) + json)));
      ASSERT_TRUE(testing::SendFiller(s, body));
    }
    auto req = readMessage(r);
    ASSERT_TRUE(req.has_value());
    std::string json = R"({"code":"render","message":"boom"})";
    ASSERT_TRUE(s.Write(testing::Bytes(testing::RawHeader(msgError, req->id, static_cast<uint32_t>(json.size()), 1u << 26) + json)));
    ASSERT_TRUE(testing::SendFiller(s, 1u << 26));
    (void)readMessage(r);  // until the client goes
  });
  const int64_t before = ResidentBytes();
  std::atomic<int64_t> most = before;
  std::atomic<bool> stop = false;
  std::thread sampler([&] {
    while (!stop) {
      most = std::max(most.load(), ResidentBytes());
      std::this_thread::sleep_for(1ms);
    }
  });
  auto c = Client::Dial(st.Addr(), "quev-teach 1", 5s);
  ASSERT_TRUE(c.has_value()) << c.error().Message();
  auto f = (*c)->Frame(common::Context::WithTimeout(testing::kWait), 0, "red", "test");
  stop = true;
  sampler.join();
  ASSERT_FALSE(f.has_value());
  EXPECT_EQ(f.error().Message(), "link: peer error render: boom");
  auto sc = (*c)->Scene();
  ASSERT_TRUE(sc.has_value());
  EXPECT_EQ(sc->Rev, 3);
  EXPECT_EQ(sc->Meta.Width, 30);
  EXPECT_LT(most - before, int64_t{16} << 20);
  EXPECT_FALSE((*c)->Err().has_value());
}

// A studio that never reads: once the connection is full, each request's write ends with its
// context instead of waiting for the write time-out.
TEST(LinkLimits, ClientWritesEndWithTheirContext) {
  std::promise<void> finished;
  auto end = finished.get_future().share();
  testing::FakeStudio st([&, end](BufferedReader& r, Socket& s) {
    (void)readMessage(r);
    ASSERT_TRUE(writeJSON(s, msgHello, 0, testing::StudioHello()));
    end.wait();
  });
  struct Release {
    std::promise<void>& p;
    ~Release() { p.set_value(); }
  } release{finished};
  auto c = Client::Dial(st.Addr(), "quev-teach 1", 5s);
  ASSERT_TRUE(c.has_value()) << c.error().Message();
  // A request over its limit is refused before anything is written; the client goes on.
  auto over = (*c)->Frame(common::Context::WithTimeout(testing::kWait), 0, std::string(70000, 'r'), "test");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().Message(), "link: message too large (70036 + 0 bytes)");
  EXPECT_FALSE((*c)->Done().IsSet());
  const std::string name(60000, 'r');
  auto longest = 0ms;
  // 300 requests of 60 kB are more than the connection holds.
  for (int i = 0; i < 300 && !(*c)->Done().IsSet(); ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = (*c)->Frame(common::Context::WithTimeout(5ms), 0, name, "test");
    longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0));
    ASSERT_FALSE(r.has_value());
    ASSERT_TRUE(r.error().Is(common::ErrDeadlineExceeded)) << r.error().Message();
  }
  EXPECT_LT(longest, kWriteTimeout / 5);
  // A request cut short fails the client; one that never started leaves it working.
  if ((*c)->Done().IsSet()) {
    EXPECT_TRUE((*c)->Err()->Is(common::ErrDeadlineExceeded));
  }
}

}  // namespace
}  // namespace quev::link
