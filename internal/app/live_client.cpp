// The dial loop of the teach side and its snapshot.
#include "app/live_client.hpp"

#include "link/socket.hpp"
#include "link/wire.hpp"

namespace quev::app {

liveClient::liveClient(std::string addr, std::string app) : addr_(std::move(addr)), app_(std::move(app)) {
  loop_ = std::thread([this] { run(); });
}

std::unique_ptr<liveClient> newLiveClient(const std::string& addr, const std::string& app) {
  return std::make_unique<liveClient>(addr, app);
}

void liveClient::run() {
  for (;;) {
    {
      std::lock_guard lock(mu_);
      if (stop_) return;
    }
    auto dialed = link::Client::Dial(addr_, app_, kLiveDialTimeout);
    std::shared_ptr<link::Client> cl;
    {
      std::lock_guard lock(mu_);
      if (!dialed) {
        lastErr_ = dialed.error();
      } else {
        cl = std::move(*dialed);
        cl_ = cl;
        lastErr_.reset();
        scene_.reset();
        // Close may have come during the dial: it found no client to close.
        if (stop_) cl->Close();
      }
    }
    if (cl) {
      // Close fails the client, which ends this wait as its failure does.
      while (!cl->Done().WaitFor(std::chrono::seconds(1))) {
      }
      cl->Close();
      std::lock_guard lock(mu_);
      cl_.reset();
      scene_.reset();
      if (stop_) {
        lastErr_.reset();
        return;
      }
      lastErr_ = cl->Err();
    }
    std::unique_lock lock(mu_);
    if (cv_.wait_for(lock, kLiveRedial, [&] { return stop_; })) return;
  }
}

liveState liveClient::State() const {
  liveState s;
  std::lock_guard lock(mu_);
  s.err = lastErr_;
  if (!cl_) return s;
  s.connected = true;
  s.client = cl_;
  s.peer = cl_->Peer();
  if (cl_->Updates().Take() || !scene_) {
    if (auto sc = cl_->Scene()) scene_ = std::make_shared<const link::Scene>(std::move(*sc));
  }
  s.scene = scene_;
  s.hasScene = scene_ != nullptr;
  return s;
}

void liveClient::Close() {
  std::shared_ptr<link::Client> cl;
  {
    std::lock_guard lock(mu_);
    if (stop_ && !loop_.joinable()) return;
    stop_ = true;
    cl = cl_;
  }
  cv_.notify_all();
  if (cl) cl->Close();
  if (loop_.joinable() && loop_.get_id() != std::this_thread::get_id()) loop_.join();
}

bool waitingOnly(const std::optional<common::Error>& err) {
  return !err || err->Is(link::ErrEndOfStream) || err->Is(link::ErrDial);
}

}  // namespace quev::app
