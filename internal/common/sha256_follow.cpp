// SHA-256 of a buffer hashed on a second thread while another thread fills it.
#include "common/sha256_follow.hpp"

#include <system_error>

namespace quev::common {

Sha256Follower::Sha256Follower(size_t step) : step_(step > 0 ? step : 1) {}

Sha256Follower::~Sha256Follower() { Stop(); }

void Sha256Follower::Ready(const uint8_t* data, size_t n) {
  if (alone_ || n < signalled_ + step_) return;
  signalled_ = n;
  {
    std::lock_guard lock(mu_);
    data_ = data;
    ready_ = n;
  }
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      // No thread: Finish hashes everything itself.
      alone_ = true;
    }
    return;
  }
  wake_.notify_one();
}

void Sha256Follower::Loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return ready_ > hashed_ || done_; });
    const uint8_t* data = data_;
    const size_t to = ready_;
    const bool last = done_;
    lock.unlock();
    if (to > hashed_) stream_.Update(data + hashed_, to - hashed_);
    hashed_ = to;
    lock.lock();
    if (last) return;
  }
}

void Sha256Follower::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    done_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

Sha256Digest Sha256Follower::Finish(const uint8_t* data, size_t n) {
  Stop();
  // The second thread stopped at the last mark it saw; the rest follows here.
  if (n > hashed_) stream_.Update(data + hashed_, n - hashed_);
  return stream_.Finish();
}

}  // namespace quev::common
