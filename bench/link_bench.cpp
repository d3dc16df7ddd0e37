// Live-link frame transfer and serving, beside plain sockets moving the same bytes.
#ifdef QUEV_BENCH_HAS_link
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/light.hpp"
#include "link/client.hpp"
#include "link/handshake.hpp"
#include "link/server.hpp"
#ifdef QUEV_BENCH_HAS_app_studio
#include "app/studio/teach_follow.hpp"
#endif
#include "pair.hpp"

namespace quev::bench {
namespace {

using namespace std::chrono_literals;

// A connected loopback TCP pair with no delay, as the link runs.
std::pair<int, int> PlainPair() {
  int ln = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(ln, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(ln, 1);
  socklen_t len = sizeof a;
  ::getsockname(ln, reinterpret_cast<sockaddr*>(&a), &len);
  int c = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int s = ::accept(ln, nullptr, nullptr);
  ::close(ln);
  int on = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {c, s};
}

bool SendAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool RecvAll(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::recv(fd, p, n, 0);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// A plain server: one byte asks for the frame, which comes back whole.
struct PlainFrameServer {
  int client, server;
  std::thread t;
  explicit PlainFrameServer(std::shared_ptr<const snap::Frame> f) {
    std::tie(client, server) = PlainPair();
    t = std::thread([this, f] {
      uint8_t b = 0;
      while (RecvAll(server, &b, 1) && SendAll(server, f->Pix.data(), f->Pix.size())) {
      }
    });
  }
  ~PlainFrameServer() {
    ::shutdown(client, SHUT_RDWR);
    t.join();
    ::close(client);
    ::close(server);
  }
};

Registrar frame([] {
  const int64_t w = 5860, h = 4020;
  auto frame = std::make_shared<const snap::Frame>(snap::Frame::FromGray(TestImage(w, h)));
  AddPair(
      "link-frame/5860x4020",
      [frame](benchmark::State& st) {
        auto s = link::Server::Listen(":0", "bench");
        s.value()->Publish([frame](const std::string&, const std::string&) { return common::Result<snap::Frame>(*frame); },
                           {});
        auto c = link::Client::Dial(s.value()->Addr(), "bench", 2s);
        auto ctx = common::Context();
        if (!c.value()->Frame(ctx, 0, "red", "test")) st.SkipWithError("frame failed");  // now cached
        for (auto _ : st) {
          auto f = c.value()->Frame(ctx, 0, "red", "test");
          if (!f) st.SkipWithError("frame failed");
          benchmark::DoNotOptimize(f->Frame.Pix.data());
        }
        st.SetBytesProcessed(st.iterations() * w * h);
      },
      [frame](benchmark::State& st) {
        PlainFrameServer p(frame);
        for (auto _ : st) {
          std::vector<uint8_t> got(frame->Pix.size());
          uint8_t b = 1;
          if (!SendAll(p.client, &b, 1) || !RecvAll(p.client, got.data(), got.size())) st.SkipWithError("plain failed");
          benchmark::DoNotOptimize(got.data());
        }
        st.SetBytesProcessed(st.iterations() * w * h);
      });
});

Registrar serve([] {
  const int64_t w = 2048, h = 1536;
  auto median = TestImage(w, h);
  std::vector<uint8_t> material(static_cast<size_t>(w * h));
  for (size_t i = 0; i < material.size(); ++i) material[i] = static_cast<uint8_t>((i / 97 + i / 4096) % 4);
  auto scene = std::make_shared<const core::LightScene>(core::NewLightScene(median, material).value());
  auto light = std::make_shared<const core::LightSetting>(core::DefaultCaptureLight());
  const char* channels[] = {"red", "green", "blue"};
  const char* kinds[] = {"test", "good", "golden"};
  AddPair(
      "link-serve/3x2",
      [=](benchmark::State& st) {
        auto s = link::Server::Listen(":0", "bench");
        link::RenderFunc render = [scene, light](const std::string& ch, const std::string&) -> common::Result<snap::Frame> {
          auto c = snap::ParseChannel(ch);
          if (!c) return common::Fail(c.error());
          return snap::Frame::FromGray(core::RenderChannel(*scene, *light, *c));
        };
        std::vector<std::unique_ptr<link::Client>> clients;
        for (int i = 0; i < 3; ++i) clients.push_back(std::move(link::Client::Dial(s.value()->Addr(), "bench", 2s).value()));
        for (auto _ : st) {
          s.value()->Publish(render, {});
          std::vector<std::future<bool>> got;
          for (int c = 0; c < 3; ++c) {
            for (const char* k : kinds) {
              got.push_back(std::async(std::launch::async, [&, c, k] {
                return clients[c]->Frame(common::Context(), 0, channels[c], k).has_value();
              }));
            }
          }
          for (auto& g : got) {
            if (!g.get()) st.SkipWithError("frame failed");
          }
        }
      },
      [=](benchmark::State& st) {
        std::array<std::pair<int, int>, 3> pairs;
        for (auto& p : pairs) p = PlainPair();
        const size_t n = static_cast<size_t>(w * h);
        for (auto _ : st) {
          std::atomic<int> next{0};
          std::array<std::mutex, 3> wmu;
          std::vector<std::thread> ts;
          for (int r = 0; r < 2; ++r) {
            ts.emplace_back([&] {
              for (int j = next++; j < 9; j = next++) {
                int c = j / 3;
                auto img = core::RenderChannel(*scene, *light, c);
                std::lock_guard lock(wmu[c]);
                SendAll(pairs[c].second, img.Data.data(), img.Data.size());
              }
            });
          }
          for (int c = 0; c < 3; ++c) {
            ts.emplace_back([&, c] {
              for (int k = 0; k < 3; ++k) {
                std::vector<uint8_t> got(n);
                RecvAll(pairs[c].first, got.data(), n);
              }
            });
          }
          for (auto& t : ts) t.join();
        }
        for (auto& p : pairs) {
          ::close(p.first);
          ::close(p.second);
        }
      });
});

#ifdef QUEV_BENCH_HAS_app_studio
// The teach page's fetch of three kinds the server holds, against three plain transfers of
// those bytes side by side.
Registrar liveFetch([] {
  const int64_t w = 5860, h = 4020;
  auto frame = std::make_shared<const snap::Frame>(snap::Frame::FromGray(TestImage(w, h)));
  AddPair(
      "live-fetch/5860x4020",
      [frame](benchmark::State& st) {
        auto s = link::Server::Listen(":0", "bench");
        s.value()->Publish([frame](const std::string&, const std::string&) { return common::Result<snap::Frame>(*frame); },
                           {});
        std::shared_ptr<link::Client> c = std::move(link::Client::Dial(s.value()->Addr(), "bench", 2s).value());
        for (const char* k : {"test", "good", "golden"})  // now cached
          if (!c->Frame(common::Context(), 0, "red", k)) st.SkipWithError("frame failed");
        for (auto _ : st) {
          auto got = app::studio::liveFetch(c.get(), 1, {}, 0, true, true, w, h);
          if (!got) st.SkipWithError(got.error().Message().c_str());
          benchmark::DoNotOptimize(got);
        }
        st.SetBytesProcessed(st.iterations() * w * h * 3);
      },
      [frame](benchmark::State& st) {
        std::vector<std::unique_ptr<PlainFrameServer>> servers;
        for (int i = 0; i < 3; ++i) servers.push_back(std::make_unique<PlainFrameServer>(frame));
        for (auto _ : st) {
          std::vector<std::thread> ts;
          for (auto& p : servers) {
            ts.emplace_back([&p, &frame, &st] {
              std::vector<uint8_t> got(frame->Pix.size());
              uint8_t b = 1;
              if (!SendAll(p->client, &b, 1) || !RecvAll(p->client, got.data(), got.size())) st.SkipWithError("plain failed");
              benchmark::DoNotOptimize(got.data());
            });
          }
          for (auto& t : ts) t.join();
        }
        st.SetBytesProcessed(st.iterations() * w * h * 3);
      });
});
#endif

// 200 peers one after another, each connecting, exchanging hellos and leaving; beside a plain
// listener that writes 100 bytes to each accepted connection.
Registrar accept([] {
  constexpr int kPeers = 200;
  AddPair(
      "link-accept/200",
      [](benchmark::State& st) {
        auto s = link::Server::Listen(":0", "bench");
        const std::string addr = s.value()->Addr();
        for (auto _ : st) {
          for (int i = 0; i < kPeers; ++i) {
            auto sock = link::DialTCP(addr, 2s);
            if (!sock) return st.SkipWithError("dial failed");
            link::BufferedReader br(**sock);
            if (!link::handshake(br, **sock, link::Hello{1, "teach", "bench", 1, ""})) return st.SkipWithError("hello failed");
          }
        }
      },
      [](benchmark::State& st) {
        int ln = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(ln, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(ln, SOMAXCONN);
        socklen_t len = sizeof a;
        ::getsockname(ln, reinterpret_cast<sockaddr*>(&a), &len);
        std::thread server([ln] {
          const std::array<uint8_t, 100> hello{};
          for (int c; (c = ::accept(ln, nullptr, nullptr)) >= 0;) {
            SendAll(c, hello.data(), hello.size());
            ::close(c);
          }
        });
        for (auto _ : st) {
          for (int i = 0; i < kPeers; ++i) {
            int c = ::socket(AF_INET, SOCK_STREAM, 0);
            std::array<uint8_t, 100> got{};
            if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !RecvAll(c, got.data(), got.size())) {
              st.SkipWithError("plain failed");
            }
            ::close(c);
          }
        }
        ::shutdown(ln, SHUT_RDWR);
        server.join();
        ::close(ln);
      });
});

}  // namespace
}  // namespace quev::bench
#endif
