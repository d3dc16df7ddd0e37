// Packing into pooled buffers full of marker bytes: shows whether a packer writes every byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "ui/rgba_pool.hpp"

namespace quev::ui::testing {

// Packs twice, each time with a pooled buffer of `bytes` bytes of another marker waiting for it.
// Empty when each pack took the waiting buffer and both gave the same bytes; else what differed.
inline std::string UnwrittenBytes(size_t bytes, const std::function<RGBABuffer()>& pack) {
  RGBABuffer got[2];
  std::string err;
  const uint8_t marks[2] = {0x5a, 0xa5};
  for (int k = 0; k < 2 && err.empty(); ++k) {
    RGBABuffer marked(bytes, marks[k]);
    const uint8_t* at = marked.data();
    PutRGBA(std::move(marked));
    got[k] = pack();
    if (got[k].size() != bytes) err = "packed " + std::to_string(got[k].size()) + " bytes";
    else if (got[k].data() != at) err = "the packer did not take the pooled buffer";
  }
  if (err.empty() && std::memcmp(got[0].data(), got[1].data(), bytes) != 0)
    for (size_t i = 0; err.empty(); ++i)
      if (got[0][i] != got[1][i]) err = "byte " + std::to_string(i) + " kept its marker";
  for (RGBABuffer& b : got) PutRGBA(std::move(b));
  return err;
}

}  // namespace quev::ui::testing
