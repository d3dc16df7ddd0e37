// The shared pool of RGBA byte buffers that the display packers fill and the viewer gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/buffer.hpp"

namespace quev::ui {

// Packed RGBA bytes as they travel from a packer to the viewer. Moves only hand the block over;
// a copy from or to a std::vector is a full copy of the picture.
using RGBABuffer = common::Bytes;

// A cache, not a store: it may drop any buffer at any time. Safe from several threads.
class rgbaPool {
 public:
  // Buffers kept at most; beyond that the oldest is dropped.
  static constexpr size_t kMaxBuffers = 8;

  // A buffer of n bytes: the best-fitting (newest among equals) pooled one re-cut to n, else a
  // new one. Neither is filled: the caller writes every byte it shows, since a re-cut buffer
  // holds an older picture and a new one holds nothing defined. When none fits, the newest
  // too-small one is dropped.
  RGBABuffer Get(size_t n);
  // Takes the buffer back; one without capacity is ignored.
  void Put(RGBABuffer&& buf);
  size_t Size() const;

 private:
  mutable std::mutex mu_;
  std::vector<RGBABuffer> bufs_;  // oldest first
};

// The process-wide pool.
rgbaPool& RGBAPool();

RGBABuffer GetRGBA(size_t n);
// The caller gives up the buffer.
void PutRGBA(RGBABuffer&& buf);
// A plain vector would be copied into the pool's type: convert it on purpose, if at all.
void PutRGBA(const std::vector<uint8_t>& buf) = delete;

}  // namespace quev::ui
