// Allocator settings for large images (glibc).
#include "common/memory.hpp"

#include <malloc.h>

namespace quev::common {

bool KeepImageMemory() {
  // The largest threshold glibc accepts; a 5860 x 4020 grey image is below it.
  constexpr int kMmapThreshold = 32 << 20;
  constexpr int kTrimThreshold = 512 << 20;
  const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
  const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
  // Every thread allocates from the one main heap: another thread's own heap is at most 64 MiB
  // and is given back whole as soon as its last block is freed, so an image made on a job or
  // pool thread would fault in fresh pages on every call whatever the thresholds say. Small
  // blocks still come from each thread's own cache without the heap's lock.
  const bool arenas = mallopt(M_ARENA_MAX, 1) == 1;
  return mmap && trim && arenas;
}

}  // namespace quev::common
