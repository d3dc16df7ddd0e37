// Allocator settings for large images (glibc).
#include "common/memory.hpp"

#include <malloc.h>

#include "common/block_cache.hpp"

namespace quev::common {

bool KeepImageMemory() {
  // The largest threshold glibc accepts; a 5860 x 4020 grey image is below it.
  constexpr int kMmapThreshold = 32 << 20;
  constexpr int kTrimThreshold = 512 << 20;
  const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
  const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
  detail::blockCache::Get().Enable();
  return mmap && trim;
}

}  // namespace quev::common
