// The shared pool of RGBA byte buffers that the display packers fill and the viewer gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quev::ui {

// A cache, not a store: it may drop any buffer at any time. Safe from several threads.
class rgbaPool {
 public:
  // Buffers kept at most; beyond that the oldest is dropped.
  static constexpr size_t kMaxBuffers = 8;

  // A buffer of n bytes: the best-fitting (newest among equals) pooled one re-cut to n (its leading bytes keep their
  // old contents), else a new zero-filled one. When none fits, the newest too-small one is dropped.
  std::vector<uint8_t> Get(size_t n);
  // Takes the buffer back; one without capacity is ignored.
  void Put(std::vector<uint8_t>&& buf);
  size_t Size() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::vector<uint8_t>> bufs_;  // oldest first
};

// The process-wide pool.
rgbaPool& RGBAPool();

std::vector<uint8_t> GetRGBA(size_t n);
// The caller gives up the buffer.
void PutRGBA(std::vector<uint8_t>&& buf);

}  // namespace quev::ui
