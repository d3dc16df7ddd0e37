// The teach side of the live link: one connection to the studio, its newest scene and frame fetches.
#include "link/client.hpp"

#include "link/handshake.hpp"
#include "link/tasks.hpp"

namespace quev::link {

using common::Error;
using common::Errorf;
using common::Fail;
using common::Result;
using common::Status;

Result<std::unique_ptr<Client>> Client::Dial(std::string_view addr, std::string_view app,
                                             std::chrono::milliseconds timeout) {
  auto sock = DialTCP(addr, timeout);
  if (!sock) return Fail(sock.error());
  (*sock)->SetDeadline(std::chrono::steady_clock::now() + timeout);
  auto br = std::make_unique<BufferedReader>(**sock);
  auto peer = handshake(*br, **sock, Hello{kProtocol, "teach", std::string(app), pid(), ""});
  if (!peer) {
    (*sock)->Shutdown();
    return Fail(peer.error());
  }
  (*sock)->SetDeadline(std::nullopt);
  std::unique_ptr<Client> c(new Client(std::move(*sock), std::move(br), std::move(*peer)));
  try {
    if (auto refuse = detail::refuseThreadStart.load(); refuse != nullptr && refuse()) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    c->reader_ = std::thread([p = c.get()] { p->readLoop(); });
  } catch (const std::exception& e) {
    c->sock_->Shutdown();
    return Fail(Errorf("link: cannot start a thread: {}", e.what()));
  }
  return c;
}

Client::~Client() {
  Close();
  if (reader_.joinable()) reader_.join();
}

std::optional<Scene> Client::Scene() const {
  std::lock_guard lock(mu_);
  return scene_;
}

std::optional<Error> Client::Err() const {
  std::lock_guard lock(mu_);
  return err_;
}

void Client::Close() { fail(Error(ErrLinkClosed)); }

void Client::fail(const Error& reason) {
  {
    std::lock_guard lock(mu_);
    if (err_) return;
    err_ = reason;
    for (auto& [id, slot] : pending_) slot->closed = true;
    pending_.clear();
  }
  done_.Set();
  sock_->Shutdown();
  cv_.notify_all();
}

void Client::readLoop() {
  for (;;) {
    auto h = readHeader(*br_);
    if (!h) return fail(h.error());
    if (auto st = checkLimits(*h); !st) return fail(st.error());
    // Only a frame reply that a caller waits for keeps its body; every other body is read past.
    bool keep = false;
    if (h->typ == msgFrame) {
      std::lock_guard lock(mu_);
      keep = pending_.contains(h->id);
    }
    auto m = readRest(*br_, *h, keep);
    if (!m) return fail(m.error());
    if (m->typ == msgScene) {
      link::Scene s;
      if (auto st = common::DecodeJson(m->json, s); !st) {
        return fail(common::Wrapf(st.error(), "link: bad scene: {}", st.error().Message()));
      }
      s.Session = peer_.Session;
      {
        std::lock_guard lock(mu_);
        scene_ = std::move(s);
      }
      updates_.Notify();
    } else if (m->typ == msgFrame || m->typ == msgError) {
      {
        std::lock_guard lock(mu_);
        auto it = pending_.find(m->id);
        if (it == pending_.end()) continue;
        it->second->msg = std::move(*m);
        pending_.erase(it);
      }
      cv_.notify_all();
    }
  }
}

Result<RemoteFrame> Client::Frame(const common::Context& ctx, int64_t rev, std::string_view channel,
                                  std::string_view kind) {
  if (auto st = ctx.Err(); !st) return Fail(st.error());
  auto slot = std::make_shared<Slot>();
  uint32_t id = 0;
  {
    std::lock_guard lock(mu_);
    if (err_) return Fail(*err_);
    next_ = detail::nextRequestID(next_);
    id = next_;
    pending_[id] = slot;
  }
  auto forget = [&](common::Error e) -> Result<RemoteFrame> {
    std::lock_guard lock(mu_);
    pending_.erase(id);
    return Fail(std::move(e));
  };
  auto json = common::EncodeJson(frameRequest{rev, std::string(channel), std::string(kind)}, false);
  if (!json) return forget(json.error());
  auto head = encodeHead(msgFrameRequest, id, *json, 0);
  if (!head) return forget(head.error());
  // The request is written within the context and the write time-out; one that the context ends
  // before a byte went out is forgotten, one cut short leaves the stream unusable.
  Status st;
  size_t written = 0;
  {
    std::lock_guard lock(wmu_);
    st = sock_->WriteMessageFor(ctx, *head, {}, &written);
  }
  if (!st) {
    if (written > 0 || !(st.error().Is(common::ErrCanceled) || st.error().Is(common::ErrDeadlineExceeded))) {
      fail(st.error());
    }
    return forget(st.error());
  }
  std::unique_lock lock(mu_);
  auto answered = [&] { return slot->msg.has_value() || slot->closed || err_.has_value(); };
  bool ready = ctx.Deadline() ? cv_.wait_until(lock, ctx.StopToken(), *ctx.Deadline(), answered)
                              : cv_.wait(lock, ctx.StopToken(), answered);
  if (!ready) {
    pending_.erase(id);
    lock.unlock();
    if (auto e = ctx.Err(); !e) return Fail(e.error());
    return Fail(Error(common::ErrCanceled));
  }
  if (!slot->msg) return Fail(*err_);
  message m = std::move(*slot->msg);
  lock.unlock();
  return decodeFrame(std::move(m));
}

}  // namespace quev::link
