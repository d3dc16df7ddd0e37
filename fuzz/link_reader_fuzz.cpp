// Streams arbitrary bytes through the live-link message reader in uneven chunks and decodes each
// message as its receiver does; the first byte picks the chunk size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/json.hpp"
#include "link/frame_reply.hpp"
#include "link/records.hpp"
#include "link/wire.hpp"

namespace {

using namespace quev;

struct Chunks : link::Source {
  const uint8_t* data;
  size_t size;
  size_t chunk;
  common::Result<size_t> Read(uint8_t* p, size_t n) override {
    size_t k = std::min({n, size, chunk});
    std::memcpy(p, data, k);
    data += k;
    size -= k;
    return k;
  }
};

void Decode(link::message m) {
  switch (m.typ) {
    case link::msgHello: {
      link::Hello h;
      (void)common::DecodeJson(m.json, h);
      break;
    }
    case link::msgScene: {
      link::Scene s;
      if (common::DecodeJson(m.json, s)) {
        // An accepted scene encodes again.
        (void)common::EncodeJson(s, false);
      }
      break;
    }
    case link::msgFrameRequest: {
      link::frameRequest r;
      (void)common::DecodeJson(m.json, r);
      break;
    }
    default: {
      size_t body = m.body.size();
      auto f = link::decodeFrame(std::move(m));
      if (f && static_cast<size_t>(f->Frame.Width * f->Frame.Height) != body) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Chunks src;
  src.chunk = size_t{data[0]} % 64 + 1;
  src.data = data + 1;
  src.size = size - 1;
  link::BufferedReader r(src, 256);
  // The server's reader drops bodies; alternate so both paths run.
  for (bool keep = (data[0] & 0x80) != 0;; keep = !keep) {
    auto m = link::readMessage(r, keep);
    if (!m) break;
    if (!keep && !m->body.empty()) __builtin_trap();
    Decode(std::move(*m));
  }
  return 0;
}
