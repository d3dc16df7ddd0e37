// RGBA buffer pool.
#include "ui/rgba_pool.hpp"

#include <utility>

namespace quev::ui {

// Neither a re-cut nor a new buffer is filled: at 5860x4020 a fill is a 94 MB memset and every
// page faulted in ahead of the packer, which writes each byte anyway.
RGBABuffer rgbaPool::Get(size_t n) {
  if (n == 0) return {};
  RGBABuffer out;
  {
    std::lock_guard lock(mu_);
    size_t best = bufs_.size();
    for (size_t i = 0; i < bufs_.size(); ++i) {
      size_t c = bufs_[i].capacity();
      if (c >= n && (best == bufs_.size() || c <= bufs_[best].capacity())) best = i;  // newest of equals
    }
    if (best < bufs_.size()) {
      out = std::move(bufs_[best]);
      bufs_.erase(bufs_.begin() + static_cast<std::ptrdiff_t>(best));
    } else if (!bufs_.empty()) {
      bufs_.pop_back();
    }
  }
  if (out.capacity() >= n) {
    out.resize(n, common::kNoFill);
    return out;
  }
  return RGBABuffer(n, common::kNoFill);
}

void rgbaPool::Put(RGBABuffer&& buf) {
  if (buf.capacity() == 0) return;
  RGBABuffer dropped;  // freed outside the lock
  std::lock_guard lock(mu_);
  if (bufs_.size() >= kMaxBuffers) {
    dropped = std::move(bufs_.front());
    bufs_.erase(bufs_.begin());
  }
  bufs_.push_back(std::move(buf));
}

size_t rgbaPool::Size() const {
  std::lock_guard lock(mu_);
  return bufs_.size();
}

rgbaPool& RGBAPool() {
  static rgbaPool pool;
  return pool;
}

RGBABuffer GetRGBA(size_t n) { return RGBAPool().Get(n); }
void PutRGBA(RGBABuffer&& buf) { RGBAPool().Put(std::move(buf)); }

}  // namespace quev::ui
