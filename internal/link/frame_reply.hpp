// Frame and error replies as the teach client receives them.
#pragma once

#include <cstdint>

#include "common/error.hpp"
#include "link/wire.hpp"
#include "snap/image.hpp"

namespace quev::link {

// A received frame and the revision it was rendered for.
struct RemoteFrame {
  snap::Frame Frame;
  int64_t Rev = 0;
};

// Turns a frame or error reply into its frame or error.
common::Result<RemoteFrame> decodeFrame(message&& m);

}  // namespace quev::link
