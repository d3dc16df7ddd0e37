// The opening exchange of hellos that every live-link connection starts with.
#pragma once

#include <cstdint>

#include "common/error.hpp"
#include "link/records.hpp"
#include "link/wire.hpp"

namespace quev::link {

// This program's process identifier, the "pid" of its hellos.
int64_t pid();

// Sends the own hello (protocol set to 1), then reads the peer's and returns it.
common::Result<Hello> handshake(BufferedReader& r, Sink& w, Hello own);

}  // namespace quev::link
