// RGBA buffer pool.
#include "ui/rgba_pool.hpp"

#include <utility>

namespace quev::ui {

// A buffer keeps its length when pooled, so re-cutting it to a shorter length keeps the old
// bytes without reading anything uninitialised; only growth within the capacity zero-fills.
std::vector<uint8_t> rgbaPool::Get(size_t n) {
  if (n == 0) return {};
  std::vector<uint8_t> out;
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
    out.resize(n);
    return out;
  }
  return std::vector<uint8_t>(n);
}

void rgbaPool::Put(std::vector<uint8_t>&& buf) {
  if (buf.capacity() == 0) return;
  std::vector<uint8_t> dropped;  // freed outside the lock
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

std::vector<uint8_t> GetRGBA(size_t n) { return RGBAPool().Get(n); }
void PutRGBA(std::vector<uint8_t>&& buf) { RGBAPool().Put(std::move(buf)); }

}  // namespace quev::ui
