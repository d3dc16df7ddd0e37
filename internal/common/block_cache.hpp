// Image-sized memory blocks kept for reuse across threads once a program asks for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace quev::common::detail {

// Blocks this large are kept; smaller ones go straight to the allocator.
inline constexpr size_t kKeptBlockBytes = size_t{1} << 22;

// The allocator keeps freed large blocks only on the thread that made them (the main heap);
// another thread's heap goes back to the system once its blocks are freed, so each image a job
// or pool thread makes would fault in fresh pages. This keeps up to 512 MiB of freed blocks,
// at most 32, for a later request of the same size from any thread.
class blockCache {
 public:
  // The memory checkers must see every free to find a use after it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr bool kAllowed = false;
#else
  static constexpr bool kAllowed = true;
#endif

  static blockCache& Get() {
    static blockCache c;
    return c;
  }
  void Enable() { on_.store(kAllowed, std::memory_order_relaxed); }

  void* Take(size_t bytes) {
    if (on_.load(std::memory_order_relaxed)) {
      std::lock_guard lock(mu_);
      for (size_t i = kept_.size(); i-- > 0;) {
        if (kept_[i].bytes != bytes) continue;
        void* p = kept_[i].p;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        total_ -= bytes;
        return p;
      }
    }
    return ::operator new(bytes);
  }

  void Give(void* p, size_t bytes) {
    if (on_.load(std::memory_order_relaxed)) {
      std::vector<block> drop;
      {
        std::lock_guard lock(mu_);
        kept_.push_back({p, bytes});
        total_ += bytes;
        while (total_ > kMaxBytes || kept_.size() > kMaxBlocks) {
          drop.push_back(kept_.front());
          total_ -= kept_.front().bytes;
          kept_.erase(kept_.begin());
        }
      }
      for (const block& b : drop) ::operator delete(b.p);
      return;
    }
    ::operator delete(p);
  }

 private:
  struct block {
    void* p;
    size_t bytes;
  };
  static constexpr size_t kMaxBytes = size_t{512} << 20, kMaxBlocks = 32;
  std::atomic<bool> on_{false};
  std::mutex mu_;
  std::vector<block> kept_;  // oldest first
  size_t total_ = 0;
};

}  // namespace quev::common::detail
