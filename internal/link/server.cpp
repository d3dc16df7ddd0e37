// The studio's live-link server: handshakes teach peers, pushes published scenes and renders frames.
#include "link/server.hpp"

#include <sodium.h>

#include <array>
#include <exception>

#include "link/handshake.hpp"
#include "link/wire.hpp"

namespace quev::link {

using common::Errorf;
using common::Fail;
using common::Result;
using common::Status;

struct Server::Conn {
  std::shared_ptr<Socket> sock;
  Hello peer;
  std::mutex wmu;  // one message at a time: header with JSON, then body
  std::atomic<bool> done{false};

  std::mutex mu;  // over the fields below
  std::condition_variable cv;
  bool poked = false;
  bool pushEnded = false;
  int tasks = 0;

  void notify() {
    {
      std::lock_guard lock(mu);
      poked = true;
    }
    cv.notify_all();
  }
};

namespace {

// 8 bytes of the system's secure random source as 16 lower-case hexadecimal characters.
Result<std::string> NewSession() {
  if (sodium_init() < 0) return Fail(common::Error("link: the secure random source is not available"));
  std::array<unsigned char, 8> raw{};
  randombytes_buf(raw.data(), raw.size());
  std::array<char, 2 * raw.size() + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  return std::string(hex.data(), 2 * raw.size());
}

bool KnownKind(std::string_view k) { return k == "good" || k == "test" || k == "golden"; }

// The first kQuoteBytes bytes of a name (never cutting a character), then "..." when it is longer.
std::string Quoted(std::string_view name) {
  if (name.size() <= kQuoteBytes) return std::string(name);
  size_t cut = kQuoteBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut)) + "...";
}

bool Consistent(const snap::Frame& f) {
  int64_t n = 0;
  if (f.Width <= 0 || f.Height <= 0 || __builtin_mul_overflow(f.Width, f.Height, &n)) return false;
  return static_cast<uint64_t>(n) == f.Pix.size();
}

}  // namespace

Result<std::unique_ptr<Server>> Server::Listen(std::string_view addr, std::string_view app) {
  auto session = NewSession();
  if (!session) return Fail(session.error());
  auto ln = Listener::Listen(addr);
  if (!ln) return Fail(ln.error());
  Hello h{kProtocol, "studio", std::string(app), pid(), *session};
  std::unique_ptr<Server> s(new Server(std::move(*ln), std::move(h)));
  if (auto st = s->wg_.Go([p = s.get()] { p->acceptLoop(); }); !st) return Fail(st.error());
  return s;
}

Server::~Server() { (void)Close(); }

int64_t Server::Publish(RenderFunc render, const snap::Meta& meta) {
  std::vector<std::shared_ptr<Conn>> poke;
  int64_t rev = 0;
  {
    std::lock_guard lock(mu_);
    common::JsonWriter w(false);
    writeScene(w, rev_ + 1, meta);
    auto json = w.Finish();
    if (!json) return rev_;
    rev = ++rev_;
    scene_ = std::make_shared<const std::string>(std::move(*json));
    render_ = std::make_shared<const RenderFunc>(std::move(render));
    cache_.clear();
    poke.assign(conns_.begin(), conns_.end());
  }
  for (auto& c : poke) c->notify();
  return rev;
}

int64_t Server::Rev() const {
  std::lock_guard lock(mu_);
  return rev_;
}

std::vector<Hello> Server::Peers() const {
  std::lock_guard lock(mu_);
  std::vector<Hello> out;
  for (const auto& c : conns_) out.push_back(c->peer);
  return out;
}

Status Server::Close() {
  std::vector<std::shared_ptr<Conn>> all;
  {
    std::lock_guard lock(mu_);
    if (closed_) return {};
    closed_ = true;
    all.assign(conns_.begin(), conns_.end());
    all.insert(all.end(), handshaking_.begin(), handshaking_.end());
  }
  closedCv_.notify_all();
  ln_->Shutdown();
  for (auto& c : all) closeConn(*c);
  wg_.Wait();
  return ln_->Close();
}

void Server::acceptLoop() {
  for (;;) {
    auto sock = ln_->Accept();
    if (!sock) {
      // Out of descriptors, buffers or memory: the listener stays open and a later try may
      // succeed; only Close ends the loop.
      std::unique_lock lock(mu_);
      if (closedCv_.wait_for(lock, kAcceptPause, [&] { return closed_; })) return;
      continue;
    }
    auto c = std::make_shared<Conn>();
    c->sock = std::move(*sock);
    bool busy = false;
    {
      std::lock_guard lock(mu_);
      if (closed_) return;  // the socket closes with c
      busy = handshaking_.size() >= kMaxHandshakes || conns_.size() >= kMaxPeers;
      if (!busy) handshaking_.insert(c);
    }
    if (busy) {
      refuse(*c, "link: too many connections");
      continue;
    }
    if (auto st = wg_.Go([this, c] { serve(c); }); !st) {
      {
        std::lock_guard lock(mu_);
        handshaking_.erase(c);
      }
      refuse(*c, st.error().Message());
    }
  }
}

void Server::refuse(Conn& c, std::string_view msg) {
  // A new connection's send buffer is empty: the reply never waits, the deadline only guards it.
  c.sock->SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(1));
  writeError(c, 0, "busy", msg);
  closeConn(c);
}

void Server::serve(std::shared_ptr<Conn> c) {
  c->sock->SetDeadline(std::chrono::steady_clock::now() + kHandshakeTimeout);
  BufferedReader br(*c->sock);
  auto peer = handshake(br, *c->sock, hello_);
  if (!peer) {
    writeError(*c, 0, "bad-request", peer.error().Message());
    closeConn(*c);
    std::lock_guard lock(mu_);
    handshaking_.erase(c);
    return;
  }
  c->sock->SetDeadline(std::nullopt);
  bool busy = false;
  {
    std::lock_guard lock(mu_);
    handshaking_.erase(c);
    if (closed_) {
      closeConn(*c);
      return;
    }
    busy = conns_.size() >= kMaxPeers;
    if (!busy) {
      c->peer = *peer;
      conns_.insert(c);
    }
  }
  if (busy) return refuse(*c, "link: too many connections");
  if (auto st = wg_.Go([this, c] { pushLoop(c); }); !st) {
    {
      std::lock_guard lock(mu_);
      conns_.erase(c);
    }
    return refuse(*c, st.error().Message());
  }
  c->notify();

  for (;;) {
    auto h = readHeader(br);
    if (!h) break;
    if (auto st = checkLimits(*h); !st) {
      writeError(*c, h->id, "bad-request", st.error().Message());
      break;
    }
    // Bodies are never used here, so none is kept.
    auto m = readRest(br, *h, false);
    if (!m) break;
    if (m->typ != msgFrameRequest) continue;
    frameRequest req;
    if (auto st = common::DecodeJson(m->json, req); !st) {
      bool failed = false;
      writeError(*c, m->id, "bad-request", "bad frame request: " + st.error().Message(), &failed);
      if (failed) break;
      continue;
    }
    {
      std::unique_lock lock(c->mu);
      c->cv.wait(lock, [&] { return c->tasks < kRequestTasksPerConn; });
      ++c->tasks;
    }
    auto ended = [c] {
      {
        std::lock_guard lock(c->mu);
        --c->tasks;
      }
      c->cv.notify_all();
    };
    if (auto st = wg_.Go([this, c, ended, id = m->id, req = std::move(req)]() mutable {
          handleFrame(c, id, std::move(req));
          ended();
        });
        !st) {
      ended();
      writeError(*c, m->id, "busy", st.error().Message());
    }
  }
  closeConn(*c);
  {
    std::unique_lock lock(c->mu);
    c->cv.wait(lock, [&] { return c->pushEnded; });
  }
  std::lock_guard lock(mu_);
  conns_.erase(c);
}

void Server::pushLoop(std::shared_ptr<Conn> c) {
  int64_t sent = 0;
  for (;;) {
    {
      std::unique_lock lock(c->mu);
      c->cv.wait(lock, [&] { return c->poked || c->done.load(); });
      if (c->done.load()) break;
      c->poked = false;
    }
    int64_t rev = 0;
    std::shared_ptr<const std::string> scene;
    {
      std::lock_guard lock(mu_);
      rev = rev_;
      scene = scene_;
    }
    if (rev == 0 || rev == sent) continue;
    Status st;
    {
      std::lock_guard lock(c->wmu);
      st = writeRaw(*c->sock, msgScene, 0, *scene);
    }
    if (!st) {
      closeConn(*c);
      break;
    }
    sent = rev;
  }
  {
    std::lock_guard lock(c->mu);
    c->pushEnded = true;
  }
  c->cv.notify_all();
}

void Server::handleFrame(std::shared_ptr<Conn> c, uint32_t id, frameRequest req) {
  if (!snap::ParseChannel(req.Channel)) return writeError(*c, id, "bad-request", "unknown channel " + Quoted(req.Channel));
  if (!KnownKind(req.Kind)) return writeError(*c, id, "bad-request", "unknown kind " + Quoted(req.Kind));
  int64_t rev = 0;
  std::shared_ptr<const RenderFunc> render;
  std::shared_ptr<const snap::Frame> hit;
  {
    std::unique_lock lock(mu_);
    rev = rev_;
    if (rev == 0 || !render_) {
      lock.unlock();
      return writeError(*c, id, "no-scene", "no scene has been published yet");
    }
    if (req.Rev != 0 && req.Rev != rev) {
      lock.unlock();
      return writeError(*c, id, "stale", fmt::format("revision {} requested, current is {}", req.Rev, rev));
    }
    for (const auto& e : cache_) {
      if (e.rev == rev && e.channel == req.Channel && e.kind == req.Kind) {
        hit = e.frame;
        break;
      }
    }
    render = render_;
  }
  if (hit) return sendFrame(*c, id, rev, req, *hit);

  if (!takeToken(*c)) return;
  Result<snap::Frame> f = Fail(common::Error("renderer returned an inconsistent frame"));
  try {
    f = (*render)(req.Channel, req.Kind);
  } catch (const std::exception& e) {
    f = Fail(common::Error(e.what()));
  } catch (...) {
    f = Fail(common::Error("the renderer failed"));
  }
  giveToken();
  if (!f) return writeError(*c, id, "render", f.error().Message());
  if (!Consistent(*f)) return writeError(*c, id, "render", "renderer returned an inconsistent frame");

  auto frame = std::make_shared<const snap::Frame>(std::move(*f));
  int64_t cur = 0;
  {
    std::lock_guard lock(mu_);
    cur = rev_;
    if (cur == rev) {
      cache_.push_back(Cached{rev, req.Channel, req.Kind, frame});
      if (cache_.size() > kCacheFrames) cache_.erase(cache_.begin());
    }
  }
  if (cur != rev) return writeError(*c, id, "stale", fmt::format("revision {} was replaced by {} while rendering", rev, cur));
  sendFrame(*c, id, rev, req, *frame);
}

void Server::sendFrame(Conn& c, uint32_t id, int64_t rev, const frameRequest& req, const snap::Frame& f) {
  frameHeader h{rev, req.Channel, req.Kind, f.Width, f.Height, "raw"};
  Status st;
  {
    std::lock_guard lock(c.wmu);
    st = writeJSON(*c.sock, msgFrame, id, h, f.Pix);
  }
  if (!st) closeConn(c);
}

void Server::writeError(Conn& c, uint32_t id, std::string_view code, std::string_view msg, bool* failed) {
  Status st;
  {
    std::lock_guard lock(c.wmu);
    st = writeJSON(*c.sock, msgError, id, errorBody{std::string(code), std::string(msg)});
  }
  // A write that failed part way leaves the stream unusable.
  if (!st) closeConn(c);
  if (failed != nullptr) *failed = !st;
}

void Server::closeConn(Conn& c) {
  if (c.done.exchange(true)) return;
  { std::lock_guard lock(c.mu); }
  c.cv.notify_all();
  c.sock->Shutdown();
  { std::lock_guard lock(semMu_); }
  semCv_.notify_all();
}

bool Server::takeToken(Conn& c) {
  std::unique_lock lock(semMu_);
  semCv_.wait(lock, [&] { return tokens_ > 0 || c.done.load(); });
  if (c.done.load()) return false;
  --tokens_;
  return true;
}

void Server::giveToken() {
  {
    std::lock_guard lock(semMu_);
    ++tokens_;
  }
  semCv_.notify_all();
}

}  // namespace quev::link
