// Allocator settings for programs that work on large images.
#pragma once

namespace quev::common {

// Makes the allocator keep freed image-sized blocks (up to 32 MiB each, until 512 MiB lie
// free at the top of the heap) instead of returning them to the system. Without it every
// large output image is a fresh mapping whose zero-fill faults in each page on the calling
// thread, which costs more than many of the operations themselves. Image buffers freed on any
// thread are kept for reuse as well (common::Buffer's blocks). A program calls this once
// at start; it returns false where the allocator refused a setting.
bool KeepImageMemory();

}  // namespace quev::common
